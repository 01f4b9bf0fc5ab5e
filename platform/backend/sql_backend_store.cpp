/*
 * Runs the store's data calls as SQL, the same text for both databases. A call gets a statement
 * from db_, binds its values by position from 1, then steps through the rows and reads columns by
 * position from 0 into records. Times cross the border as whole milliseconds, and an absent value
 * is a NULL. No method here begins a transaction, so a change made of several calls is all or
 * nothing only when the caller has begun one. Database errors leave as StoreError, except from
 * checkHealth, which turns them into a Status.
 */
#include "platform/backend/sql_backend_store.h"

#include "platform/backend/postgres_database.h"
#include "platform/backend/sqlite_database.h"

namespace skirmish {

namespace {

// The word is stored in identities.kind and used again to look the row up, so changing it would
// hide the identities already saved. A kind other than Device maps to "custom".
std::string_view kindName(IdentityKind kind) { return kind == IdentityKind::Device ? "device" : "custom"; }

// Tests for NULL first, because integer() on SQLite reads NULL as 0, and day 0 would then look
// like a recorded day.
template <class Statement>
std::optional<std::int64_t> optionalInteger(const Statement& s, int column) {
  if (s.isNull(column)) return std::nullopt;
  return s.integer(column);
}

// The same test for a time in milliseconds: without it a NULL would read as 0 and become a real
// point in time.
template <class Statement>
std::optional<BackendTime> optionalTime(const Statement& s, int column) {
  if (s.isNull(column)) return std::nullopt;
  return fromMillis(s.integer(column));
}

// Reads back the JSON array that putCatalogueItem wrote. With exceptions switched off, bad text
// parses to a discarded value, which is not an array and so gives no tags. Entries that are not
// strings are skipped: ["a", 1, "b"] gives a and b.
std::vector<std::string> parseTags(const std::string& text) {
  std::vector<std::string> tags;
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_array()) return tags;
  for (const Json& t : json) {
    if (t.is_string()) tags.push_back(t.get<std::string>());
  }
  return tags;
}

// Columns: item_id, item_class, display_name, description, tags, co_price, dm_price.
template <class Statement>
CatalogueItem readCatalogueItem(const Statement& s) {
  // Columns are taken by position, so the SELECT lists in catalogue and catalogueItem must both
  // keep the order above. Prices start empty and are filled below.
  CatalogueItem item{s.text(0), s.text(1), s.text(2), s.text(3), parseTags(s.text(4)), {}};
  // A NULL coin price leaves the entry out, which keeps "no coin price" apart from a coin price of
  // 0.
  if (!s.isNull(5)) item.prices[std::string(kCoins)] = s.integer(5);
  // The diamond entry is set for every item. putCatalogueItem stores 0 when there is no diamond
  // price, so such an item comes back with an entry of 0 where it had none.
  item.prices[std::string(kDiamonds)] = s.integer(6);
  return item;
}

}  // namespace

// Sends the smallest query that still needs a working connection. Only StoreError is turned into a
// failed Status; another kind of exception passes through to the caller.
template <class Database>
Status SqlBackendStore<Database>::checkHealth() {
  try {
    db_->statement("SELECT 1").step();
    return Status::success();
  } catch (const StoreError& e) {
    return Status::failure(e.what());
  }
}

template <class Database>
bool SqlBackendStore<Database>::inTransaction() {
  return db_->inTransaction();
}

// The savepoint has one fixed name. SQL applies RELEASE and ROLLBACK TO to the newest savepoint of
// that name, so the steps pair up from the inside out.
template <class Database>
void SqlBackendStore<Database>::transactionStep(Step step) {
  switch (step) {
    case Step::Commit:
      db_->statement("COMMIT").run();
      return;
    case Step::Rollback:
      db_->statement("ROLLBACK").run();
      return;
    case Step::Savepoint:
      db_->statement("SAVEPOINT operation").run();
      return;
    case Step::ReleaseSavepoint:
      db_->statement("RELEASE SAVEPOINT operation").run();
      return;
    // This undoes the work done since the savepoint but keeps both the savepoint and the
    // transaction open, unlike Rollback, which ends the transaction.
    case Step::RollbackToSavepoint:
      db_->statement("ROLLBACK TO SAVEPOINT operation").run();
      return;
    // How a transaction begins depends on the database, so a derived store handles these two steps
    // itself and passes on the rest. Reaching this point throws, because returning would let the
    // caller write without a transaction.
    case Step::BeginRead:
    case Step::BeginWrite:
      break;
  }
  throw StoreError(name() + ": this store begins its own transactions");
}

// Fills several tables one row at a time. SqliteBackendStore calls it inside the write transaction
// of its migration, so a failure partway is not committed as a half-filled store.
template <class Database>
void SqlBackendStore<Database>::seed(const BackendSeed& seed) {
  std::int64_t position = 0;
  for (const auto& project : seed.projects) {
    // Positions count from 0 in the order of the list, and projectIds sorts by them: three
    // projects get 0, 1 and 2 and are listed in that order again.
    db_->statement("INSERT INTO projects (project_id, position) VALUES (?, ?)")
        .bind(1, project)
        .bind(2, position++)
        .run();
    // Each project receives its own full copy of the title data and catalogue, so a later change
    // to one project leaves the others alone. The project row is written before the rows that
    // carry its id.
    for (const auto& [key, value] : seed.titleData) setTitleValue(project, key, value);
    for (const auto& item : seed.catalogue) putCatalogueItem(project, item);
  }
}

// ---------------------------------------------------------------- projects

template <class Database>
std::vector<std::string> SqlBackendStore<Database>::projectIds() {
  std::vector<std::string> ids;
  // The order of projects has a meaning, and SQL promises no row order without ORDER BY.
  auto s = db_->statement("SELECT project_id FROM projects ORDER BY position");
  while (s.step()) ids.push_back(s.text(0));
  return ids;
}

template <class Database>
bool SqlBackendStore<Database>::hasProject(std::string_view projectId) {
  // The selected 1 is never read: step() returning true already says that a row exists.
  auto s = db_->statement("SELECT 1 FROM projects WHERE project_id = ?");
  return s.bind(1, projectId).step();
}

// ---------------------------------------------------------------- accounts

template <class Database>
std::optional<std::string> SqlBackendStore<Database>::accountForIdentity(std::string_view projectId, IdentityKind kind,
                                                                         const Digest& idDigest) {
  // Project, kind and digest together pick the identity, so the same digest under another project
  // or kind is not a match.
  auto s = db_->statement("SELECT account_id FROM identities WHERE project_id = ? AND kind = ? AND id_digest = ?");
  s.bind(1, projectId).bind(2, kindName(kind)).bind(3, idDigest);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// The reward day and the two reward times in the record are not written here; they have their own
// setters.
template <class Database>
void SqlBackendStore<Database>::insertAccount(const AccountRecord& a) {
  auto s = db_->statement(
      "INSERT INTO accounts (account_id, project_id, display_name, created_at) VALUES (?, ?, ?, "
      "?)");
  s.bind(1, a.accountId).bind(2, a.projectId).bind(4, toMillis(a.created));
  // An account without a name stores NULL, which account() turns back into an empty optional. An
  // empty string would come back as a name.
  if (a.displayName)
    s.bind(3, *a.displayName);
  else
    s.bindNull(3);
  s.run();
  // Both currencies get a row of 0 right away, so balances() lists them for a new account that has
  // earned nothing. The account row goes in before the rows that carry its id.
  for (std::string_view currency : {kCoins, kDiamonds}) setBalance(a.accountId, currency, 0);
}

template <class Database>
void SqlBackendStore<Database>::insertIdentity(std::string_view projectId, IdentityKind kind, const Digest& idDigest,
                                               std::string_view accountId) {
  db_->statement("INSERT INTO identities (project_id, kind, id_digest, account_id) VALUES (?, ?, ?, ?)")
      .bind(1, projectId)
      .bind(2, kindName(kind))
      .bind(3, idDigest)
      .bind(4, accountId)
      .run();
}

template <class Database>
std::optional<AccountRecord> SqlBackendStore<Database>::account(std::string_view accountId) {
  // The order of this list fixes the numbers used below: display_name is column 2 and
  // match_grant_at is column 6. A column inserted in the middle shifts all that follow it.
  auto s = db_->statement(
      "SELECT account_id, project_id, display_name, created_at, daily_reward_day, "
      "video_reward_at, match_grant_at FROM accounts WHERE account_id = ?");
  if (!s.bind(1, accountId).step()) return std::nullopt;
  AccountRecord a;
  a.accountId = s.text(0);
  a.projectId = s.text(1);
  if (!s.isNull(2)) a.displayName = s.text(2);
  a.created = fromMillis(s.integer(3));
  a.dailyRewardDay = optionalInteger(s, 4);
  a.videoRewardAt = optionalTime(s, 5);
  a.matchGrantAt = optionalTime(s, 6);
  return a;
}

template <class Database>
std::optional<std::string> SqlBackendStore<Database>::accountWithName(std::string_view projectId,
                                                                      std::string_view name) {
  // In SQL a comparison with NULL is not true, so accounts that have no name yet are not found
  // here. Names are looked up within one project, and another project may hold the same name.
  auto s = db_->statement("SELECT account_id FROM accounts WHERE project_id = ? AND display_name = ?");
  if (!s.bind(1, projectId).bind(2, name).step()) return std::nullopt;
  return s.text(0);
}

// An UPDATE that matches no row is not an error, so an unknown account id changes nothing and
// reports nothing. The three setters below behave the same way.
template <class Database>
void SqlBackendStore<Database>::setDisplayName(std::string_view accountId, std::string_view name) {
  db_->statement("UPDATE accounts SET display_name = ? WHERE account_id = ?").bind(1, name).bind(2, accountId).run();
}

template <class Database>
void SqlBackendStore<Database>::setDailyRewardDay(std::string_view accountId, std::int64_t day) {
  db_->statement("UPDATE accounts SET daily_reward_day = ? WHERE account_id = ?").bind(1, day).bind(2, accountId).run();
}

template <class Database>
void SqlBackendStore<Database>::setVideoRewardAt(std::string_view accountId, BackendTime at) {
  db_->statement("UPDATE accounts SET video_reward_at = ? WHERE account_id = ?")
      .bind(1, toMillis(at))
      .bind(2, accountId)
      .run();
}

template <class Database>
void SqlBackendStore<Database>::setMatchGrantAt(std::string_view accountId, BackendTime at) {
  db_->statement("UPDATE accounts SET match_grant_at = ? WHERE account_id = ?")
      .bind(1, toMillis(at))
      .bind(2, accountId)
      .run();
}

// ---------------------------------------------------------------- sessions

template <class Database>
void SqlBackendStore<Database>::insertSession(const Digest& ticketDigest, std::string_view accountId,
                                              BackendTime expires) {
  db_->statement("INSERT INTO sessions (ticket_digest, account_id, expires_at) VALUES (?, ?, ?)")
      .bind(1, ticketDigest)
      .bind(2, accountId)
      .bind(3, toMillis(expires))
      .run();
}

// Returns a session even when it has expired, as long as its row is still there. The caller has to
// compare the expiry with its own time.
template <class Database>
std::optional<SessionRecord> SqlBackendStore<Database>::session(const Digest& ticketDigest) {
  auto s = db_->statement("SELECT account_id, expires_at FROM sessions WHERE ticket_digest = ?");
  if (!s.bind(1, ticketDigest).step()) return std::nullopt;
  return SessionRecord{s.text(0), fromMillis(s.integer(1))};
}

// The limit is inclusive: with now at 1000 ms, sessions expiring at 999 and 1000 go and one
// expiring at 1001 stays. Sessions of other accounts are not touched.
template <class Database>
void SqlBackendStore<Database>::deleteExpiredSessions(std::string_view accountId, BackendTime now) {
  db_->statement("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?")
      .bind(1, accountId)
      .bind(2, toMillis(now))
      .run();
}

// ---------------------------------------------------------------- player and title data

template <class Database>
std::map<std::string, std::string> SqlBackendStore<Database>::playerData(std::string_view accountId) {
  std::map<std::string, std::string> data;
  auto s = db_->statement("SELECT key, value FROM player_data WHERE account_id = ?");
  s.bind(1, accountId);
  while (s.step()) data[s.text(0)] = s.text(1);
  return data;
}

// Inserts the key or overwrites its value in one statement, so no earlier read is needed. ON
// CONFLICT works only while the table has a unique key on exactly (account_id, key); "excluded" is
// the row that was about to be inserted.
template <class Database>
void SqlBackendStore<Database>::setPlayerValue(std::string_view accountId, std::string_view key,
                                               std::string_view value) {
  db_->statement(
         "INSERT INTO player_data (account_id, key, value) VALUES (?, ?, ?) "
         "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value")
      .bind(1, accountId)
      .bind(2, key)
      .bind(3, value)
      .run();
}

template <class Database>
std::map<std::string, std::string> SqlBackendStore<Database>::titleData(std::string_view projectId) {
  std::map<std::string, std::string> data;
  auto s = db_->statement("SELECT key, value FROM title_data WHERE project_id = ?");
  s.bind(1, projectId);
  while (s.step()) data[s.text(0)] = s.text(1);
  return data;
}

template <class Database>
std::optional<std::string> SqlBackendStore<Database>::titleValue(std::string_view projectId, std::string_view key) {
  auto s = db_->statement("SELECT value FROM title_data WHERE project_id = ? AND key = ?");
  // A missing key gives no value, which differs from a key stored with empty text.
  if (!s.bind(1, projectId).bind(2, key).step()) return std::nullopt;
  return s.text(0);
}

// Works like setPlayerValue but is keyed by project, so it needs a unique key on (project_id,
// key).
template <class Database>
void SqlBackendStore<Database>::setTitleValue(std::string_view projectId, std::string_view key,
                                              std::string_view value) {
  db_->statement(
         "INSERT INTO title_data (project_id, key, value) VALUES (?, ?, ?) "
         "ON CONFLICT (project_id, key) DO UPDATE SET value = excluded.value")
      .bind(1, projectId)
      .bind(2, key)
      .bind(3, value)
      .run();
}

// ---------------------------------------------------------------- catalogue

template <class Database>
std::vector<CatalogueItem> SqlBackendStore<Database>::catalogue(std::string_view projectId) {
  std::vector<CatalogueItem> items;
  auto s = db_->statement(
      "SELECT item_id, item_class, display_name, description, tags, co_price, dm_price "
      "FROM catalogue_items WHERE project_id = ? ORDER BY item_id");
  s.bind(1, projectId);
  while (s.step()) items.push_back(readCatalogueItem(s));
  return items;
}

template <class Database>
std::optional<CatalogueItem> SqlBackendStore<Database>::catalogueItem(std::string_view projectId,
                                                                      std::string_view itemId) {
  auto s = db_->statement(
      "SELECT item_id, item_class, display_name, description, tags, co_price, dm_price "
      "FROM catalogue_items WHERE project_id = ? AND item_id = ?");
  if (!s.bind(1, projectId).bind(2, itemId).step()) return std::nullopt;
  return readCatalogueItem(s);
}

// Replaces the whole entry: each column outside the key takes the new value, so an item passed
// without tags loses the ones it had. Only coin and diamond prices have a column; a price in
// another currency is not stored.
template <class Database>
void SqlBackendStore<Database>::putCatalogueItem(std::string_view projectId, const CatalogueItem& item) {
  auto s = db_->statement(
      "INSERT INTO catalogue_items (project_id, item_id, item_class, display_name, description, "
      "tags, co_price, dm_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (project_id, item_id) DO UPDATE SET item_class = excluded.item_class, "
      "display_name = excluded.display_name, description = excluded.description, "
      "tags = excluded.tags, co_price = excluded.co_price, dm_price = excluded.dm_price");
  s.bind(1, projectId)
      .bind(2, item.itemId)
      .bind(3, item.itemClass)
      .bind(4, item.displayName)
      .bind(5, item.description)
      .bind(6, Json(item.tags).dump());
  // A missing coin price is kept as NULL, not as 0 like the diamond price, so that
  // readCatalogueItem can leave it out again.
  if (auto co = item.price(kCoins))
    s.bind(7, *co);
  else
    s.bindNull(7);
  s.bind(8, item.price(kDiamonds).value_or(0));
  s.run();
}

// ---------------------------------------------------------------- inventory and balances

template <class Database>
std::vector<ItemInstance> SqlBackendStore<Database>::inventory(std::string_view accountId) {
  std::vector<ItemInstance> items;
  // Class, name and price come from the inventory row and not from the catalogue, so a later
  // putCatalogueItem does not alter what the player bought or the price recorded for it.
  auto s = db_->statement(
      "SELECT instance_id, item_id, item_class, display_name, purchased_at, unit_currency, "
      "unit_price FROM inventory WHERE account_id = ? ORDER BY item_id");
  s.bind(1, accountId);
  while (s.step()) {
    items.push_back(
        ItemInstance{s.text(0), s.text(1), s.text(2), s.text(3), fromMillis(s.integer(4)), s.text(5), s.integer(6)});
  }
  return items;
}

template <class Database>
bool SqlBackendStore<Database>::owns(std::string_view accountId, std::string_view itemId) {
  auto s = db_->statement("SELECT 1 FROM inventory WHERE account_id = ? AND item_id = ?");
  return s.bind(1, accountId).bind(2, itemId).step();
}

// Only records the purchase. It does not ask owns() or take the price from a balance; those steps
// belong to the caller, in the same transaction.
template <class Database>
void SqlBackendStore<Database>::insertItem(std::string_view accountId, const ItemInstance& item) {
  db_->statement(
         "INSERT INTO inventory (instance_id, account_id, item_id, item_class, display_name, "
         "purchased_at, unit_currency, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, item.itemInstanceId)
      .bind(2, accountId)
      .bind(3, item.itemId)
      .bind(4, item.itemClass)
      .bind(5, item.displayName)
      .bind(6, toMillis(item.purchased))
      .bind(7, item.unitCurrency)
      .bind(8, item.unitPrice)
      .run();
}

template <class Database>
std::map<std::string, std::int64_t> SqlBackendStore<Database>::balances(std::string_view accountId) {
  std::map<std::string, std::int64_t> out;
  auto s = db_->statement("SELECT currency, amount FROM balances WHERE account_id = ?");
  s.bind(1, accountId);
  while (s.step()) out[s.text(0)] = s.integer(1);
  return out;
}

// A currency without a row counts as 0, and so does an unknown account. balances(), in contrast,
// leaves a missing currency out of its map.
template <class Database>
std::int64_t SqlBackendStore<Database>::balance(std::string_view accountId, std::string_view currency) {
  auto s = db_->statement("SELECT amount FROM balances WHERE account_id = ? AND currency = ?");
  return s.bind(1, accountId).bind(2, currency).step() ? s.integer(0) : 0;
}

// The amount is the new total and not a change: with 100 stored, passing 30 leaves 30, not 130. A
// caller that adds or subtracts must read and write within one write transaction, or it can
// overwrite another writer's result.
template <class Database>
void SqlBackendStore<Database>::setBalance(std::string_view accountId, std::string_view currency, std::int64_t amount) {
  db_->statement(
         "INSERT INTO balances (account_id, currency, amount) VALUES (?, ?, ?) "
         "ON CONFLICT (account_id, currency) DO UPDATE SET amount = excluded.amount")
      .bind(1, accountId)
      .bind(2, currency)
      .bind(3, amount)
      .run();
}

// ---------------------------------------------------------------- grant records

template <class Database>
bool SqlBackendStore<Database>::matchTokenApplied(std::string_view accountId, std::string_view token) {
  // Looks for the row that insertMatchToken writes. A token counts per account, so the same token
  // under another account is still new.
  auto s = db_->statement("SELECT 1 FROM match_grants WHERE account_id = ? AND token = ?");
  return s.bind(1, accountId).bind(2, token).step();
}

// Records the token and amount only; the balance and match_grant_at change through their own
// setters. Keeping all of them in one transaction with the matchTokenApplied check stops a token
// from being paid without being recorded.
template <class Database>
void SqlBackendStore<Database>::insertMatchToken(std::string_view accountId, std::string_view token,
                                                 std::int64_t amount, BackendTime at) {
  db_->statement("INSERT INTO match_grants (account_id, token, amount, granted_at) VALUES (?, ?, ?, ?)")
      .bind(1, accountId)
      .bind(2, token)
      .bind(3, amount)
      .bind(4, toMillis(at))
      .run();
}

// Adds a line to the record and leaves the balance alone. balance_after is stored as the caller
// gives it and is not worked out here.
template <class Database>
void SqlBackendStore<Database>::insertOperatorGrant(const OperatorGrantRecord& g) {
  db_->statement(
         "INSERT INTO operator_grants (account_id, currency, amount, balance_after, reason, "
         "operator, granted_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, g.accountId)
      .bind(2, g.currency)
      .bind(3, g.amount)
      .bind(4, g.balanceAfter)
      .bind(5, g.reason)
      .bind(6, g.operatorName)
      .bind(7, toMillis(g.at))
      .run();
}

template <class Database>
std::vector<OperatorGrantRecord> SqlBackendStore<Database>::operatorGrants(std::string_view accountId) {
  std::vector<OperatorGrantRecord> out;
  // grant_id is not among the values insertOperatorGrant writes, so the database assigns it;
  // sorting by it gives the grants a stable order even when two have the same time.
  auto s = db_->statement(
      "SELECT account_id, currency, amount, balance_after, reason, operator, granted_at "
      "FROM operator_grants WHERE account_id = ? ORDER BY grant_id");
  s.bind(1, accountId);
  while (s.step()) {
    out.push_back(OperatorGrantRecord{s.text(0), s.text(1), s.integer(2), s.integer(3), s.text(4), s.text(5),
                                      fromMillis(s.integer(6))});
  }
  return out;
}

// Stacks the time columns of four tables into one and takes the largest: an account created at
// 500, a match grant at 900 and a purchase at 700 give 900. Session expiry is left out, as it lies
// ahead of the moment it was written.
template <class Database>
std::optional<BackendTime> SqlBackendStore<Database>::latestRecordedTime() {
  // MAX skips NULLs in both databases; a two-argument MAX is SQLite's alone.
  auto s = db_->statement(
      "SELECT MAX(t) FROM ("
      "SELECT created_at AS t FROM accounts UNION ALL SELECT video_reward_at FROM accounts "
      "UNION ALL SELECT match_grant_at FROM accounts UNION ALL SELECT granted_at FROM match_grants "
      "UNION ALL SELECT purchased_at FROM inventory UNION ALL SELECT granted_at FROM operator_grants) AS times");
  if (!s.step()) return std::nullopt;
  // An aggregate without GROUP BY returns one row even over empty tables, with NULL as its value.
  // The NULL test here, not the missing-row test above, is what reports a store with no times.
  return optionalTime(s, 0);
}

// The member bodies are in this .cpp file, so other files can link only against the types
// instantiated here. Another database type needs its own line.
template class SqlBackendStore<SqliteDatabase>;
template class SqlBackendStore<PostgresDatabase>;

}  // namespace skirmish
