#pragma once
// The backend's SQLite store: projects, accounts and their sign-in ids, sessions, player
// data, title data, catalogue, inventories, balances and grant records. Opening checks
// the file, migrates an older schema and seeds a fresh one, all in one transaction.
//
// The data calls below are the store's SQL, nothing more: they check no rules (that is
// BackendCore's job) and must run inside a transaction the caller holds
// (`SqliteTransaction tx(store.database(), Kind::Write)`). They throw SqliteError when
// the file cannot be read or written.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/backend/protocol.h"
#include "platform/backend/secure_random.h"
#include "platform/backend/seed_data.h"
#include "platform/backend/sqlite_database.h"

namespace skirmish {

struct BackendStoreOptions {
  std::filesystem::path file;
  // A missing file is created (with its folder) and seeded; otherwise it is an error.
  bool createIfMissing = true;
  // projects.json, title_data.json and catalogue.json for a fresh store (assets/config/).
  std::filesystem::path seedFolder;
};

enum class IdentityKind { Device, Custom };

struct AccountRecord {
  std::string accountId;
  std::string projectId;
  std::optional<std::string> displayName;
  BackendTime created;
  std::optional<std::int64_t> dailyRewardDay;  // server day of the last daily reward
  std::optional<BackendTime> videoRewardAt;    // last video reward
  std::optional<BackendTime> matchGrantAt;     // last match grant
};

struct SessionRecord {
  std::string accountId;
  BackendTime expires;
};

struct OperatorGrantRecord {
  std::string accountId;
  std::string currency;
  std::int64_t amount = 0;  // negative takes
  std::int64_t balanceAfter = 0;
  std::string reason;
  std::string operatorName;
  BackendTime at;
};

class BackendStore {
 public:
  // Fails, naming the file, for a missing file (unless created), a damaged file, a file
  // that is not a backend store, a schema newer than this program's, or bad seed files.
  static Result<std::unique_ptr<BackendStore>> open(const BackendStoreOptions& options);

  const std::filesystem::path& file() const { return db_->file(); }
  SqliteDatabase& database() { return *db_; }

  // --- projects, in sign-in search order
  std::vector<std::string> projectIds();
  bool hasProject(std::string_view projectId);

  // --- accounts
  std::optional<std::string> accountForIdentity(std::string_view projectId, IdentityKind kind, const Digest& idDigest);
  // Also opens the account's "CO" and "DM" balances at 0.
  void insertAccount(const AccountRecord& account);
  void insertIdentity(std::string_view projectId, IdentityKind kind, const Digest& idDigest,
                      std::string_view accountId);
  std::optional<AccountRecord> account(std::string_view accountId);
  std::optional<std::string> accountWithName(std::string_view projectId, std::string_view name);
  void setDisplayName(std::string_view accountId, std::string_view name);
  void setDailyRewardDay(std::string_view accountId, std::int64_t day);
  void setVideoRewardAt(std::string_view accountId, BackendTime at);
  void setMatchGrantAt(std::string_view accountId, BackendTime at);

  // --- sessions (by the digest of the ticket)
  void insertSession(const Digest& ticketDigest, std::string_view accountId, BackendTime expires);
  std::optional<SessionRecord> session(const Digest& ticketDigest);
  void deleteExpiredSessions(std::string_view accountId, BackendTime now);

  // --- player and title data
  std::map<std::string, std::string> playerData(std::string_view accountId);
  void setPlayerValue(std::string_view accountId, std::string_view key, std::string_view value);
  std::map<std::string, std::string> titleData(std::string_view projectId);
  std::optional<std::string> titleValue(std::string_view projectId, std::string_view key);
  void setTitleValue(std::string_view projectId, std::string_view key, std::string_view value);

  // --- catalogue (sorted by item id)
  std::vector<CatalogueItem> catalogue(std::string_view projectId);
  std::optional<CatalogueItem> catalogueItem(std::string_view projectId, std::string_view itemId);
  void putCatalogueItem(std::string_view projectId, const CatalogueItem& item);

  // --- inventory and balances
  std::vector<ItemInstance> inventory(std::string_view accountId);
  bool owns(std::string_view accountId, std::string_view itemId);
  void insertItem(std::string_view accountId, const ItemInstance& item);
  std::map<std::string, std::int64_t> balances(std::string_view accountId);
  std::int64_t balance(std::string_view accountId, std::string_view currency);
  void setBalance(std::string_view accountId, std::string_view currency, std::int64_t amount);

  // --- grant records
  bool matchTokenApplied(std::string_view accountId, std::string_view token);
  void insertMatchToken(std::string_view accountId, std::string_view token, std::int64_t amount, BackendTime at);
  void insertOperatorGrant(const OperatorGrantRecord& grant);
  std::vector<OperatorGrantRecord> operatorGrants(std::string_view accountId);

 private:
  explicit BackendStore(std::unique_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
  Status prepare(const BackendStoreOptions& options);
  Result<int> readVersion();
  void seed(const BackendSeed& seed);

  std::unique_ptr<SqliteDatabase> db_;
};

}  // namespace skirmish
