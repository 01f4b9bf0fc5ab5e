/*
 * Chooses the database behind a store and scopes its transactions: the constructor begins one or
 * sets a savepoint, commit keeps the writes, and the destructor undoes what was not committed.
 */
#include "platform/backend/backend_store.h"

#include "platform/backend/postgres_backend_store.h"
#include "platform/backend/sqlite_backend_store.h"

namespace skirmish {

Result<std::unique_ptr<BackendStore>> BackendStore::open(const BackendStoreOptions& options) {
  if (!options.database.empty()) {
    auto store = PostgresBackendStore::open(options);
    if (!store) return store.status();
    return std::unique_ptr<BackendStore>(std::move(store).value());
  }
  auto store = SqliteBackendStore::open(options);
  if (!store) return store.status();
  return std::unique_ptr<BackendStore>(std::move(store).value());
}

// Nesting is decided before the first step, since afterwards a transaction is open either way.
StoreTransaction::StoreTransaction(BackendStore& store, Kind kind) : store_(store), nested_(store.inTransaction()) {
  using Step = BackendStore::Step;
  store_.transactionStep(nested_ ? Step::Savepoint : kind == Kind::Write ? Step::BeginWrite : Step::BeginRead);
}

StoreTransaction::~StoreTransaction() {
  if (!open_) return;
  using Step = BackendStore::Step;
  try {
    if (nested_) {
      store_.transactionStep(Step::RollbackToSavepoint);
      // Rolling back to a savepoint leaves it in place, so it is released too.
      store_.transactionStep(Step::ReleaseSavepoint);
    } else {
      store_.transactionStep(Step::Rollback);
    }
  } catch (const StoreError&) {
    // The database may have rolled back on its own (an I/O error, a lost connection):
    // nothing is left to undo.
  }
}

void StoreTransaction::commit() {
  store_.transactionStep(nested_ ? BackendStore::Step::ReleaseSavepoint : BackendStore::Step::Commit);
  // Reached only if the step did not throw; after a failed commit the destructor still rolls back.
  open_ = false;
}

}  // namespace skirmish
