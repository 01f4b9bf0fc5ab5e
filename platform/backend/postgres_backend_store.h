#pragma once
// The store in a PostgreSQL database, in the first schema of the connection's search
// path: several servers may share it. Reads run in one snapshot (REPEATABLE READ, read
// only); writes at READ COMMITTED, where nothing serialises writers, so each write locks
// its account row (lockAccount: SELECT ... FOR UPDATE) before it reads what it changes.

#include <memory>
#include <string>

#include "platform/backend/postgres_database.h"
#include "platform/backend/sql_backend_store.h"

namespace skirmish {

class PostgresBackendStore final : public SqlBackendStore<PostgresDatabase> {
 public:
  // Connects to `options.database` and migrates (or, when allowed, creates and seeds) the
  // store, one process at a time. Fails, naming the URL without its password, for a
  // database that cannot be reached, holds other tables, or has a newer schema.
  static Result<std::unique_ptr<PostgresBackendStore>> open(const BackendStoreOptions& options);

  const std::string& name() const override { return db_->name(); }
  void lockAccount(std::string_view accountId) override;

 protected:
  void transactionStep(Step step) override;

 private:
  explicit PostgresBackendStore(std::unique_ptr<PostgresDatabase> db) : SqlBackendStore(std::move(db)) {}
  Status prepare(const BackendStoreOptions& options);
  Result<int> readVersion();
  void begin(const char* sql);
};

}  // namespace skirmish
