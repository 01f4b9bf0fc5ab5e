/*
 * Wraps the SQLite C library in two types: a database that owns the connection and a cache of
 * prepared statements, and a statement that borrows one entry of that cache. Asking for the same
 * SQL again reuses the prepared form, and the borrowed statement resets it when it goes away.
 * Result codes pass through check(), which throws StoreError, while open() reports its failures as
 * a Result. Statements must be destroyed before their database.
 */
#include "platform/backend/sqlite_database.h"

#include <sqlite3.h>

#include <system_error>

namespace skirmish {

namespace {
// How long SQLite keeps retrying on a lock held by another connection, here 10 seconds, before the
// call fails as busy.
constexpr int kBusyTimeoutMs = 10000;
}

// ---------------------------------------------------------------- statement

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

// Resets the statement but does not finalize it, since the cache still owns it. The reset ends its
// read and clearing drops old values, so the next user starts fresh. A moved-from statement holds
// null and does nothing.
SqliteStatement::~SqliteStatement() {
  if (stmt_ != nullptr) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go away
// before step().
SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  db_->check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
             "binding a value");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  db_->check(sqlite3_bind_int64(stmt_, index, value), "binding a value");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::span<const unsigned char> blob) {
  db_->check(sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT),
             "binding a value");
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  db_->check(sqlite3_bind_null(stmt_, index), "binding a value");
  return *this;
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // check() throws for the codes that get this far; the return after it only completes the
  // function.
  db_->check(rc, sqlite3_sql(stmt_));
  return false;
}

void SqliteStatement::run() {
  while (step()) {
  }
}

// Call this before text() or integer() on the same column, because SQLite leaves the type
// undefined after a conversion.
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

// The text is fetched before its length, since fetching may convert the value and change the byte
// count. NULL gives an empty string.
std::string SqliteStatement::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

// ---------------------------------------------------------------- database

Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::filesystem::path& file, bool create) {
  using Out = Result<std::unique_ptr<SqliteDatabase>>;
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  if (!exists && !create) return Out::failure("store " + file.string() + " does not exist");
  if (exists && !std::filesystem::is_regular_file(file, ec)) {
    return Out::failure("store " + file.string() + " is not a file");
  }
  // Reached only when create is set, because a missing file without it has already failed.
  if (!exists && file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      return Out::failure("cannot create the folder of store " + file.string() + ": " + ec.message());
    }
  }
  sqlite3* raw = nullptr;
  // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
  // same time.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. Its message is copied first,
    // because closing the handle frees it.
    std::string why = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close(raw);
    return Out::failure("cannot open store " + file.string() + ": " + why);
  }
  // From here the object owns the handle, so a later failure closes it.
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(file, raw));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  try {
    // The first read of the file: a damaged or foreign file fails here.
    db->execScript("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  } catch (const StoreError& e) {
    return Out::failure(std::string("store ") + file.string() + " is damaged or not a backend store: " + e.what());
  }
  return db;
}

// Statements are finalized first: sqlite3_close refuses to close a connection that still has some.
SqliteDatabase::~SqliteDatabase() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// Two live statements with the same SQL would share one cursor and one set of bindings, so the
// first must be gone before the second is asked for. SQL that fails to prepare throws before it is
// cached.
SqliteStatement SqliteDatabase::statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), sql);
    it = statements_.emplace(sql, stmt).first;
  }
  return SqliteStatement(*this, it->second);
}

// Runs all statements of the text in turn. Those before a failing one stay in effect unless a
// surrounding transaction is rolled back.
void SqliteDatabase::execScript(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string why = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw StoreError(file_.string() + ": " + why);
  }
}

void SqliteDatabase::check(int code, std::string_view doing) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  throw StoreError(file_.string() + ": " + sqlite3_errmsg(db_) + " (while " + std::string(doing.substr(0, 80)) + ")");
}

// SQLite switches autocommit off at BEGIN and on again at COMMIT or ROLLBACK, so 0 means a
// transaction is open.
bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace skirmish
