/*
 * Opens an SQLite file as a store and brings its schema up to date before anyone can use it.
 * open() connects, then prepare() checks the file, reads its version, applies the missing
 * migrations and seeds a new store, all under one write transaction from the second version read
 * on. Expected failures come back as a Result, and a StoreError thrown on the way is turned into
 * one.
 */
#include "platform/backend/sqlite_backend_store.h"

#include "platform/backend/store_schema.h"

namespace skirmish {

Result<std::unique_ptr<SqliteBackendStore>> SqliteBackendStore::open(const BackendStoreOptions& options) {
  auto db = SqliteDatabase::open(options.file, options.createIfMissing);
  if (!db) return db.status();
  std::unique_ptr<SqliteBackendStore> store(new SqliteBackendStore(std::move(db).value()));
  try {
    // On failure the unique_ptr destroys the store and closes its connection, so a half-prepared
    // store is not handed out.
    if (Status s = store->prepare(options); !s) return s;
  } catch (const StoreError& e) {
    return Result<std::unique_ptr<SqliteBackendStore>>::failure(store->name() +
                                                                " is damaged or not a backend store: " + e.what());
  }
  return store;
}

void SqliteBackendStore::transactionStep(Step step) {
  // A plain BEGIN takes no lock until the first statement reads, so readers do not queue for the
  // write lock.
  if (step == Step::BeginRead)
    db_->statement("BEGIN").run();
  else if (step == Step::BeginWrite)
    db_->statement("BEGIN IMMEDIATE").run();
  else
    SqlBackendStore::transactionStep(step);
}

// Version 0 stands for an empty file: no schema_version table and nothing else in sqlite_master.
// Other tables without that one mean the file belongs to something else, and a newer version is
// refused.
Result<int> SqliteBackendStore::readVersion() {
  auto hasVersion =
      db_->statement("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
  hasVersion.step();
  if (hasVersion.integer(0) == 0) {
    auto tables = db_->statement("SELECT count(*) FROM sqlite_master");
    tables.step();
    if (tables.integer(0) != 0) {
      return Result<int>::failure(name_ + " is an SQLite file but not a backend store");
    }
    return 0;
  }
  auto read = db_->statement("SELECT version FROM schema_version");
  if (!read.step()) return Result<int>::failure(name_ + " has no schema version");
  const int version = static_cast<int>(read.integer(0));
  if (version > currentStoreVersion()) {
    return Result<int>::failure(name_ + " has schema version " + std::to_string(version) +
                                ", newer than this program's " + std::to_string(currentStoreVersion()) +
                                "; use a newer program");
  }
  return version;
}

Status SqliteBackendStore::prepare(const BackendStoreOptions& options) {
  {
    // The block ends this statement before the journal mode changes, which SQLite refuses while a
    // statement is still running.
    auto check = db_->statement("PRAGMA quick_check");
    if (check.step() && check.text(0) != "ok") {
      return Status::failure(name_ + " is damaged: " + check.text(0));
    }
  }
  // Nothing is written to a file until it is known to be a backend store (or empty).
  if (auto version = readVersion(); !version) return version.status();
  // SQLite cannot switch to WAL inside a transaction, so this comes before the write transaction.
  db_->execScript("PRAGMA journal_mode=WAL");
  // The write lock makes a second process opening a fresh store wait for the first one's
  // migration; it reads the version again and finds nothing to do.
  StoreTransaction tx(*this, StoreTransaction::Kind::Write);
  auto version = readVersion();
  if (!version) return version.status();
  if (version.value() == currentStoreVersion()) return Status::success();
  std::optional<BackendSeed> seedData;
  if (version.value() == 0) {
    if (options.seedFolder.empty()) return Status::failure(name_ + " is new and no seed folder was given");
    auto loaded = loadBackendSeed(options.seedFolder);
    if (!loaded) return Status::failure("cannot seed " + name_ + ": " + loaded.error());
    seedData = std::move(loaded).value();
  }
  // Applies only the steps above the stored version: at version 2, those to 1 and 2 are skipped
  // and 3 is run. The list must be in ascending order.
  for (const StoreMigration& m : storeMigrations(StoreDialect::Sqlite)) {
    if (m.toVersion <= version.value()) continue;
    db_->execScript(m.script);
    // UPDATE changes only an existing row, so the first script has to create the table and its
    // row.
    db_->statement("UPDATE schema_version SET version = ?").bind(1, std::int64_t{m.toVersion}).run();
  }
  // Seeding needs the tables the migrations have just made, and it shares their commit.
  if (seedData) seed(*seedData);
  tx.commit();
  return Status::success();
}

}  // namespace skirmish
