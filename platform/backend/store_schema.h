#pragma once
// The store's schema as a list of migrations. Migration i takes a store from version i to
// version i + 1; a fresh store runs them all. The version lives in table schema_version.
// Never edit a released migration: add the next one.

#include <span>

namespace skirmish {

struct StoreMigration {
  int toVersion;
  const char* script;  // fixed SQL, run inside the opening transaction
};

std::span<const StoreMigration> storeMigrations();
// The version this program writes.
int currentStoreVersion();

}  // namespace skirmish
