/*
 * Implements the data part of BackendStore on top of one database connection, which the object
 * owns. Callers use the virtual methods; each one gets a statement from the connection, runs it
 * and hands back plain records, so no rows or statements reach the caller. Apart from the
 * connection this class holds no state, which means that what a call sees depends on the database
 * and the transaction open at that moment.
 */
#pragma once
// The store's data calls written once in SQL that SQLite and PostgreSQL both run, over a
// connection with SqliteDatabase's statement interface (`?` placeholders, bound values
// only). SqliteBackendStore and PostgresBackendStore add opening, migrating and locking.

#include <memory>
#include <string>

#include "platform/backend/backend_store.h"
#include "platform/backend/seed_data.h"

namespace skirmish {

// Database must provide statement(), whose result offers bind, bindNull, step, run, isNull,
// integer and text, as well as inTransaction(). A type lacking one of them fails to compile where
// the template is instantiated.
template <class Database>
class SqlBackendStore : public BackendStore {
 public:
  // The reference is valid only while the store lives. Statements run through it share the store's
  // connection and so take part in its open transaction.
  Database& database() { return *db_; }

  Status checkHealth() override;
  bool inTransaction() override;

  std::vector<std::string> projectIds() override;
  bool hasProject(std::string_view projectId) override;

  std::optional<std::string> accountForIdentity(std::string_view projectId, IdentityKind kind,
                                                const Digest& idDigest) override;
  // Writes the account row and two balance rows, so it needs a surrounding transaction to be all
  // or nothing.
  void insertAccount(const AccountRecord& account) override;
  void insertIdentity(std::string_view projectId, IdentityKind kind, const Digest& idDigest,
                      std::string_view accountId) override;
  std::optional<AccountRecord> account(std::string_view accountId) override;
  std::optional<std::string> accountWithName(std::string_view projectId, std::string_view name) override;
  void setDisplayName(std::string_view accountId, std::string_view name) override;
  void setDailyRewardDay(std::string_view accountId, std::int64_t day) override;
  void setVideoRewardAt(std::string_view accountId, BackendTime at) override;
  void setMatchGrantAt(std::string_view accountId, BackendTime at) override;

  void insertSession(const Digest& ticketDigest, std::string_view accountId, BackendTime expires) override;
  std::optional<SessionRecord> session(const Digest& ticketDigest) override;
  void deleteExpiredSessions(std::string_view accountId, BackendTime now) override;

  std::map<std::string, std::string> playerData(std::string_view accountId) override;
  void setPlayerValue(std::string_view accountId, std::string_view key, std::string_view value) override;
  std::map<std::string, std::string> titleData(std::string_view projectId) override;
  std::optional<std::string> titleValue(std::string_view projectId, std::string_view key) override;
  void setTitleValue(std::string_view projectId, std::string_view key, std::string_view value) override;

  std::vector<CatalogueItem> catalogue(std::string_view projectId) override;
  std::optional<CatalogueItem> catalogueItem(std::string_view projectId, std::string_view itemId) override;
  void putCatalogueItem(std::string_view projectId, const CatalogueItem& item) override;

  std::vector<ItemInstance> inventory(std::string_view accountId) override;
  bool owns(std::string_view accountId, std::string_view itemId) override;
  void insertItem(std::string_view accountId, const ItemInstance& item) override;
  std::map<std::string, std::int64_t> balances(std::string_view accountId) override;
  std::int64_t balance(std::string_view accountId, std::string_view currency) override;
  void setBalance(std::string_view accountId, std::string_view currency, std::int64_t amount) override;

  bool matchTokenApplied(std::string_view accountId, std::string_view token) override;
  void insertMatchToken(std::string_view accountId, std::string_view token, std::int64_t amount,
                        BackendTime at) override;
  void insertOperatorGrant(const OperatorGrantRecord& grant) override;
  std::vector<OperatorGrantRecord> operatorGrants(std::string_view accountId) override;
  std::optional<BackendTime> latestRecordedTime() override;

 protected:
  // Takes over an open connection. The pointer must not be null, because the methods use it
  // without a test.
  explicit SqlBackendStore(std::unique_ptr<Database> db) : db_(std::move(db)) {}
  // The commit, rollback and savepoint steps; each store begins its own transactions.
  void transactionStep(Step step) override;
  // The projects, title data and catalogue of a fresh store.
  void seed(const BackendSeed& seed);

  // Protected, because derived stores run their BEGIN statements and migration scripts on this
  // same connection. Statements taken from it must be gone before the store is destroyed.
  std::unique_ptr<Database> db_;
};

}  // namespace skirmish
