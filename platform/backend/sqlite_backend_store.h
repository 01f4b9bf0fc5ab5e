#pragma once
// The store in an SQLite file (WAL). A write transaction takes the file's write lock at
// once (BEGIN IMMEDIATE), so writers of any process wait for each other instead of
// failing halfway; an account needs no lock of its own.

#include <filesystem>
#include <memory>

#include "platform/backend/sql_backend_store.h"
#include "platform/backend/sqlite_database.h"

namespace skirmish {

class SqliteBackendStore final : public SqlBackendStore<SqliteDatabase> {
 public:
  // Fails, naming the file, for a missing file (unless created), a damaged file, a file
  // that is not a backend store, a schema newer than this program's, or bad seed files.
  static Result<std::unique_ptr<SqliteBackendStore>> open(const BackendStoreOptions& options);

  const std::string& name() const override { return name_; }
  const std::filesystem::path& file() const { return db_->file(); }
  void lockAccount(std::string_view) override {}

 protected:
  void transactionStep(Step step) override;

 private:
  explicit SqliteBackendStore(std::unique_ptr<SqliteDatabase> db)
      : SqlBackendStore(std::move(db)), name_("store " + file().string()) {}
  Status prepare(const BackendStoreOptions& options);
  Result<int> readVersion();

  std::string name_;
};

}  // namespace skirmish
