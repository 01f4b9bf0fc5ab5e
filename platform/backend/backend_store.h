#pragma once
// The backend's store: projects, accounts and their sign-in ids, sessions, player data,
// title data, catalogue, inventories, balances and grant records, in an SQLite file
// (SqliteBackendStore) or a PostgreSQL database (PostgresBackendStore). Opening checks
// the store, migrates an older schema and seeds a fresh one, all in one transaction.
//
// The data calls below are the store's SQL, nothing more: they check no rules (that is
// BackendCore's job) and must run inside a transaction the caller holds
// (`StoreTransaction tx(store, StoreTransaction::Kind::Write)`). They throw StoreError
// when the store cannot be read or written.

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
#include "platform/backend/store_error.h"

namespace skirmish {

struct BackendStoreOptions {
  std::filesystem::path file;
  // A missing file (or an empty database) is created (with its folder) and seeded;
  // otherwise it is an error.
  bool createIfMissing = true;
  // projects.json, title_data.json and catalogue.json for a fresh store (assets/config/).
  std::filesystem::path seedFolder;
  // A "postgresql://" URL: the store is that database (its schema on the search path), and
  // `file` is not used.
  std::string database;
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

class BackendStore;

// One transaction: a write transaction holds the writers off its account (SQLite: every
// writer waits for it; PostgreSQL: lockAccount). Rolls back unless committed. Inside an
// open transaction it is a savepoint: its commit keeps its writes for the outer commit
// (several operations share one sync), its rollback undoes only its own.
class StoreTransaction {
 public:
  enum class Kind { Read, Write };
  StoreTransaction(BackendStore& store, Kind kind);
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;
  ~StoreTransaction();
  void commit();

 private:
  BackendStore& store_;
  bool nested_;
  bool open_ = true;
};

class BackendStore {
 public:
  // Fails, naming the store, for a missing file (unless created), a damaged file, a file
  // or database that is not a backend store, a schema newer than this program's, bad seed
  // files, or a database that cannot be reached.
  static Result<std::unique_ptr<BackendStore>> open(const BackendStoreOptions& options);
  virtual ~BackendStore() = default;

  // "store FILE", or "database URL" without the URL's password: for messages.
  virtual const std::string& name() const = 0;
  // The store answers a trivial query.
  virtual Status checkHealth() = 0;
  // Whether a transaction is open (SQLite may end one by itself after an I/O error).
  virtual bool inTransaction() = 0;

  // Makes every other writer of the account wait until this transaction ends. A write
  // transaction calls it before it reads what it will write (a balance, say).
  virtual void lockAccount(std::string_view accountId) = 0;

  // --- projects, in sign-in search order
  virtual std::vector<std::string> projectIds() = 0;
  virtual bool hasProject(std::string_view projectId) = 0;

  // --- accounts
  virtual std::optional<std::string> accountForIdentity(std::string_view projectId, IdentityKind kind,
                                                        const Digest& idDigest) = 0;
  // Also opens the account's "CO" and "DM" balances at 0.
  virtual void insertAccount(const AccountRecord& account) = 0;
  virtual void insertIdentity(std::string_view projectId, IdentityKind kind, const Digest& idDigest,
                              std::string_view accountId) = 0;
  virtual std::optional<AccountRecord> account(std::string_view accountId) = 0;
  virtual std::optional<std::string> accountWithName(std::string_view projectId, std::string_view name) = 0;
  virtual void setDisplayName(std::string_view accountId, std::string_view name) = 0;
  virtual void setDailyRewardDay(std::string_view accountId, std::int64_t day) = 0;
  virtual void setVideoRewardAt(std::string_view accountId, BackendTime at) = 0;
  virtual void setMatchGrantAt(std::string_view accountId, BackendTime at) = 0;

  // --- sessions (by the digest of the ticket)
  virtual void insertSession(const Digest& ticketDigest, std::string_view accountId, BackendTime expires) = 0;
  virtual std::optional<SessionRecord> session(const Digest& ticketDigest) = 0;
  virtual void deleteExpiredSessions(std::string_view accountId, BackendTime now) = 0;

  // --- player and title data
  virtual std::map<std::string, std::string> playerData(std::string_view accountId) = 0;
  virtual void setPlayerValue(std::string_view accountId, std::string_view key, std::string_view value) = 0;
  virtual std::map<std::string, std::string> titleData(std::string_view projectId) = 0;
  virtual std::optional<std::string> titleValue(std::string_view projectId, std::string_view key) = 0;
  virtual void setTitleValue(std::string_view projectId, std::string_view key, std::string_view value) = 0;

  // --- catalogue (sorted by item id)
  virtual std::vector<CatalogueItem> catalogue(std::string_view projectId) = 0;
  virtual std::optional<CatalogueItem> catalogueItem(std::string_view projectId, std::string_view itemId) = 0;
  virtual void putCatalogueItem(std::string_view projectId, const CatalogueItem& item) = 0;

  // --- inventory and balances
  virtual std::vector<ItemInstance> inventory(std::string_view accountId) = 0;
  virtual bool owns(std::string_view accountId, std::string_view itemId) = 0;
  virtual void insertItem(std::string_view accountId, const ItemInstance& item) = 0;
  virtual std::map<std::string, std::int64_t> balances(std::string_view accountId) = 0;
  virtual std::int64_t balance(std::string_view accountId, std::string_view currency) = 0;
  virtual void setBalance(std::string_view accountId, std::string_view currency, std::int64_t amount) = 0;

  // --- grant records
  virtual bool matchTokenApplied(std::string_view accountId, std::string_view token) = 0;
  virtual void insertMatchToken(std::string_view accountId, std::string_view token, std::int64_t amount,
                                BackendTime at) = 0;
  virtual void insertOperatorGrant(const OperatorGrantRecord& grant) = 0;
  virtual std::vector<OperatorGrantRecord> operatorGrants(std::string_view accountId) = 0;

  // The latest instant any record carries (account creations, grants, purchases); none in
  // an empty store. Session expiry lies ahead and is not counted.
  virtual std::optional<BackendTime> latestRecordedTime() = 0;

 protected:
  friend class StoreTransaction;
  enum class Step { BeginRead, BeginWrite, Commit, Rollback, Savepoint, ReleaseSavepoint, RollbackToSavepoint };
  virtual void transactionStep(Step step) = 0;
};

}  // namespace skirmish
