/*
 * Adapts the shared SQL store to PostgreSQL: how transactions begin, how an account is locked and
 * how the schema is brought up to date. open() connects, then prepare() does its work in one write
 * transaction: take the migration lock, read the version, run the missing migrations, seed a new
 * store, commit. Database errors travel as StoreError inside and leave open() as a failed Result.
 */
#include "platform/backend/postgres_backend_store.h"

#include "platform/backend/store_schema.h"

namespace skirmish {

namespace {

// Any number, the same in every process: the key of the lock that makes migrations wait
// for each other.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7362148901)";

}  // namespace

Result<std::unique_ptr<PostgresBackendStore>> PostgresBackendStore::open(const BackendStoreOptions& options) {
  auto db = PostgresDatabase::open(options.database);
  if (!db) return db.status();
  std::unique_ptr<PostgresBackendStore> store(new PostgresBackendStore(std::move(db).value()));
  try {
    if (Status s = store->prepare(options); !s) return s;
  } catch (const StoreError& e) {
    return Result<std::unique_ptr<PostgresBackendStore>>::failure(store->name() +
                                                                  " cannot be opened as a backend store: " + e.what());
  }
  return store;
}

void PostgresBackendStore::transactionStep(Step step) {
  if (step == Step::BeginRead)
    begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  else if (step == Step::BeginWrite)
    begin("BEGIN");
  else
    SqlBackendStore::transactionStep(step);
}

// Fetches the statement again after reconnecting, because that empties the cache of prepared
// statements. An error on a connection that still stands is passed on, and so is a second failure.
void PostgresBackendStore::begin(const char* sql) {
  db_->reconnectIfLost();
  try {
    db_->statement(sql).run();
  } catch (const StoreError&) {
    // A connection the server dropped while it was idle (a restart, a fail-over) fails its
    // next statement. Nothing was done yet: connect again and begin once more.
    if (!db_->connectionLost()) throw;
    db_->reconnectIfLost();
    db_->statement(sql).run();
  }
}

// The row stays locked until the transaction ends, so a second writer of the same account waits
// here and then reads what the first one committed. An unknown account locks nothing and raises no
// error.
void PostgresBackendStore::lockAccount(std::string_view accountId) {
  db_->statement("SELECT 1 FROM accounts WHERE account_id = ? FOR UPDATE").bind(1, accountId).run();
}

// Gives 0 for a schema without tables, which prepare() takes as leave to create the store, and
// otherwise the stored version. Tables without schema_version are refused, so that no store is
// created among another program's tables.
Result<int> PostgresBackendStore::readVersion() {
  auto schema = db_->statement("SELECT current_schema() IS NOT NULL");
  // Results arrive in text form, where a true boolean is "t". current_schema() is null when the
  // search path names no existing schema.
  if (!schema.step() || schema.text(0) != "t") {
    return Result<int>::failure(name() + " has no schema of the search path to hold the store");
  }
  auto hasVersion = db_->statement(
      "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = "
      "'schema_version'");
  hasVersion.step();
  if (hasVersion.integer(0) == 0) {
    auto tables = db_->statement("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    tables.step();
    if (tables.integer(0) != 0) return Result<int>::failure(name() + " holds tables but not a backend store");
    return 0;
  }
  auto read = db_->statement("SELECT version FROM schema_version");
  if (!read.step()) return Result<int>::failure(name() + " has no schema version");
  const int version = static_cast<int>(read.integer(0));
  if (version > currentStoreVersion()) {
    return Result<int>::failure(name() + " has schema version " + std::to_string(version) +
                                ", newer than this program's " + std::to_string(currentStoreVersion()) +
                                "; use a newer program");
  }
  return version;
}

Status PostgresBackendStore::prepare(const BackendStoreOptions& options) {
  // DDL is transactional here: a failed migration leaves the database as it was.
  StoreTransaction tx(*this, StoreTransaction::Kind::Write);
  // Taken before the version is read: of two processes starting on an empty database, the second
  // waits here until the first commits, then finds the current version and returns below. The lock
  // goes when the transaction ends.
  db_->statement(kMigrationLock).run();
  auto version = readVersion();
  if (!version) return version.status();
  if (version.value() == currentStoreVersion()) return Status::success();
  std::optional<BackendSeed> seedData;
  if (version.value() == 0) {
    if (!options.createIfMissing) return Status::failure(name() + " holds no backend store");
    if (options.seedFolder.empty()) return Status::failure(name() + " is new and no seed folder was given");
    // Loaded before the first migration runs, so an unreadable seed folder fails before any table
    // is made.
    auto loaded = loadBackendSeed(options.seedFolder);
    if (!loaded) return Status::failure("cannot seed " + name() + ": " + loaded.error());
    seedData = std::move(loaded).value();
  }
  for (const StoreMigration& m : storeMigrations(StoreDialect::Postgres)) {
    // From version 2, the steps to 1 and 2 are skipped and the step to 3 runs. The list has to be
    // in ascending order, as each script builds on the one before.
    if (m.toVersion <= version.value()) continue;
    db_->execScript(m.script);
    db_->statement("UPDATE schema_version SET version = ?").bind(1, std::int64_t{m.toVersion}).run();
  }
  // Seeded in the same transaction as the tables, so other connections see a new store complete or
  // not at all.
  if (seedData) seed(*seedData);
  tx.commit();
  return Status::success();
}

}  // namespace skirmish
