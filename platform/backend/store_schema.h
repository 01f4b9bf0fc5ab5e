#pragma once
// The store's schema as a list of migrations. Migration i takes a store from version i to
// version i + 1; a fresh store runs them all. The version lives in table schema_version.
// Never edit a released migration: add the next one.

#include <span>

namespace skirmish {

enum class StoreDialect { Sqlite, Postgres };

struct StoreMigration {
  int toVersion;
  const char* script;  // fixed SQL, run inside the opening transaction
};

// The same tables, constraints and version numbers in each dialect.
std::span<const StoreMigration> storeMigrations(StoreDialect dialect);
// The version this program writes.
int currentStoreVersion();

}  // namespace skirmish
