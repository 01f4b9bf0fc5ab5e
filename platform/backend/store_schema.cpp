/*
 * Holds the SQL that builds the backend store, once for SQLite and once for PostgreSQL, as two
 * ordered lists of steps. storeMigrations hands out the list for a dialect, and
 * currentStoreVersion gives the number its last step leads to. The first script of each dialect
 * creates schema_version with one row holding 0, and no script here changes that row, so recording
 * a reached version is left to the code that runs them. Within a script a table comes after those
 * it references, because PostgreSQL refuses a foreign key to a table that does not exist yet.
 */
#include "platform/backend/store_schema.h"

#include <array>

namespace skirmish {

namespace {

// Times are milliseconds since 1970 (UTC); digests are SHA-256 (32 bytes).
constexpr const char* kVersion1 = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL) STRICT;
INSERT INTO schema_version (version) VALUES (0);

CREATE TABLE projects (
  project_id TEXT PRIMARY KEY,
  position INTEGER NOT NULL
) STRICT;

CREATE TABLE accounts (
  account_id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  display_name TEXT,
  created_at INTEGER NOT NULL,
  daily_reward_day INTEGER,  -- server day (days since 1970) of the last daily reward
  video_reward_at INTEGER,   -- time of the last video reward
  match_grant_at INTEGER     -- time of the last match grant
) STRICT;
CREATE UNIQUE INDEX accounts_by_name ON accounts (project_id, display_name)
  WHERE display_name IS NOT NULL;

-- Sign-in ids are stored as digests: they are the only credential of an account.
CREATE TABLE identities (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  kind TEXT NOT NULL CHECK (kind IN ('device', 'custom')),
  id_digest BLOB NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  PRIMARY KEY (project_id, kind, id_digest)
) STRICT;

CREATE TABLE sessions (
  ticket_digest BLOB PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  expires_at INTEGER NOT NULL
) STRICT;
CREATE INDEX sessions_by_account ON sessions (account_id);

CREATE TABLE balances (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  currency TEXT NOT NULL,
  amount INTEGER NOT NULL CHECK (amount BETWEEN 0 AND 2147483647),
  PRIMARY KEY (account_id, currency)
) STRICT;

CREATE TABLE player_data (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, key)
) STRICT;

CREATE TABLE title_data (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (project_id, key)
) STRICT;

CREATE TABLE catalogue_items (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  item_id TEXT NOT NULL,
  item_class TEXT NOT NULL,
  display_name TEXT NOT NULL,
  description TEXT NOT NULL,
  tags TEXT NOT NULL,  -- JSON list of texts
  co_price INTEGER CHECK (co_price BETWEEN 0 AND 2147483647),
  dm_price INTEGER NOT NULL CHECK (dm_price BETWEEN 0 AND 2147483647),
  PRIMARY KEY (project_id, item_id)
) STRICT;

CREATE TABLE inventory (
  instance_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  item_id TEXT NOT NULL,
  item_class TEXT NOT NULL,
  display_name TEXT NOT NULL,
  purchased_at INTEGER NOT NULL,
  unit_currency TEXT NOT NULL,
  unit_price INTEGER NOT NULL,
  UNIQUE (account_id, item_id)
) STRICT;

-- Each match token is applied once per account.
CREATE TABLE match_grants (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  token TEXT NOT NULL,
  amount INTEGER NOT NULL,
  granted_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, token)
) STRICT;
)sql";

// Operator changes of balances, with who made them and why.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE operator_grants (
  grant_id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  currency TEXT NOT NULL,
  amount INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  reason TEXT NOT NULL,
  operator TEXT NOT NULL,
  granted_at INTEGER NOT NULL
) STRICT;
CREATE INDEX operator_grants_by_account ON operator_grants (account_id);
)sql";

// PostgreSQL: the same, with BIGINT numbers, BYTEA digests and an identity column. A
// unique constraint lets many accounts have no display name, as NULLs never collide.
constexpr const char* kPostgresVersion1 = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (0);

CREATE TABLE projects (
  project_id TEXT PRIMARY KEY,
  position BIGINT NOT NULL
);

CREATE TABLE accounts (
  account_id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  display_name TEXT,
  created_at BIGINT NOT NULL,
  daily_reward_day BIGINT,
  video_reward_at BIGINT,
  match_grant_at BIGINT,
  CONSTRAINT accounts_by_name UNIQUE (project_id, display_name)
);

CREATE TABLE identities (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  kind TEXT NOT NULL CHECK (kind IN ('device', 'custom')),
  id_digest BYTEA NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  PRIMARY KEY (project_id, kind, id_digest)
);

CREATE TABLE sessions (
  ticket_digest BYTEA PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_account ON sessions (account_id);

CREATE TABLE balances (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  currency TEXT NOT NULL,
  amount BIGINT NOT NULL CHECK (amount BETWEEN 0 AND 2147483647),
  PRIMARY KEY (account_id, currency)
);

CREATE TABLE player_data (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, key)
);

CREATE TABLE title_data (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (project_id, key)
);

CREATE TABLE catalogue_items (
  project_id TEXT NOT NULL REFERENCES projects (project_id),
  item_id TEXT NOT NULL,
  item_class TEXT NOT NULL,
  display_name TEXT NOT NULL,
  description TEXT NOT NULL,
  tags TEXT NOT NULL,
  co_price BIGINT CHECK (co_price BETWEEN 0 AND 2147483647),
  dm_price BIGINT NOT NULL CHECK (dm_price BETWEEN 0 AND 2147483647),
  PRIMARY KEY (project_id, item_id)
);

CREATE TABLE inventory (
  instance_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  item_id TEXT NOT NULL,
  item_class TEXT NOT NULL,
  display_name TEXT NOT NULL,
  purchased_at BIGINT NOT NULL,
  unit_currency TEXT NOT NULL,
  unit_price BIGINT NOT NULL,
  UNIQUE (account_id, item_id)
);

CREATE TABLE match_grants (
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  token TEXT NOT NULL,
  amount BIGINT NOT NULL,
  granted_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, token)
);
)sql";

// The database numbers the rows itself: with GENERATED ALWAYS, PostgreSQL refuses a plain INSERT
// that supplies grant_id. SQLite's INTEGER PRIMARY KEY fills the column when it is left out, so an
// INSERT meant for both dialects must leave it out. Unlike balances.amount, the amount here has no
// range check, so a change of -50 can be recorded as well as one of 50. The script needs the
// accounts table of version 1.
constexpr const char* kPostgresVersion2 = R"sql(
CREATE TABLE operator_grants (
  grant_id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (account_id),
  currency TEXT NOT NULL,
  amount BIGINT NOT NULL,
  balance_after BIGINT NOT NULL,
  reason TEXT NOT NULL,
  operator TEXT NOT NULL,
  granted_at BIGINT NOT NULL
);
CREATE INDEX operator_grants_by_account ON operator_grants (account_id);
)sql";

// The position in the list matters as much as the number: the entry at index i must lead to
// version i + 1. A store at version 0 needs both scripts, one at version 1 starts at index 1 and
// needs only kVersion2, and one at version 2 needs none. New steps go at the end, since the last
// entry defines the current version.
constexpr std::array kMigrations{
    StoreMigration{1, kVersion1},
    StoreMigration{2, kVersion2},
};
// Each index must carry the same toVersion as in kMigrations. currentStoreVersion reads only the
// SQLite list, so a different last number here would give a PostgreSQL store a version that its
// own list does not lead to.
constexpr std::array kPostgresMigrations{
    StoreMigration{1, kPostgresVersion1},
    StoreMigration{2, kPostgresVersion2},
};
// Stops the build when a step is added to one list only, for example 3 entries against 2. It
// compares just the lengths; matching version numbers and matching tables have to be kept by hand
// when a step is written.
static_assert(kMigrations.size() == kPostgresMigrations.size(), "every migration in both dialects");

}  // namespace

// The span points into one of the constant lists above and copies nothing. Those lists and their
// script texts exist for the whole run of the program, so a caller may keep the span and must not
// free anything. Entries come in the order in which they have to run.
std::span<const StoreMigration> storeMigrations(StoreDialect dialect) {
  if (dialect == StoreDialect::Postgres) return kPostgresMigrations;
  // Whatever is not Postgres gets the SQLite scripts, so a further dialect needs its own branch
  // above; without one it would receive STRICT tables and BLOB columns.
  return kMigrations;
}

// Follows the list by itself: it is 2 now and becomes 3 once a step to version 3 is appended. One
// answer serves both dialects because their lists end on the same number. back() needs a list that
// is not empty.
int currentStoreVersion() { return kMigrations.back().toVersion; }

}  // namespace skirmish
