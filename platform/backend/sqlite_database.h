#pragma once
// A thin owner of one SQLite connection: full sync (a commit that returned is on disk), a
// busy time-out so that the game, an operator command and a server can share the file,
// foreign keys on, and a cache of prepared statements. Values reach SQL only through bound
// parameters. One connection serves one thread. (The store switches its file to WAL once
// it knows the file is its own.)

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.h"
#include "platform/backend/store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace skirmish {

class SqliteDatabase;

// A cached statement borrowed for one use; it is reset and unbound when this goes.
// Parameters and columns are numbered as SQLite numbers them (bind from 1, columns from 0).
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  ~SqliteStatement();

  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, std::span<const unsigned char> blob);
  SqliteStatement& bindNull(int index);

  // Advances to the next row; false when there is none. Throws StoreError.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  SqliteDatabase* db_;
  sqlite3_stmt* stmt_;
};

class SqliteDatabase {
 public:
  // Opens the file; creates it (and its folder) only when `create`. Fails with a message
  // naming the file when it is missing, unreadable or not a database.
  static Result<std::unique_ptr<SqliteDatabase>> open(const std::filesystem::path& file, bool create);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // The prepared statement for this SQL text, prepared on first use and kept. `sql` must
  // be a string literal: its address is the cache key.
  SqliteStatement statement(const char* sql);
  // Runs fixed SQL without parameters (schema scripts, pragmas). Never pass outside input.
  void execScript(const char* sql);

  // Throws StoreError for an SQLite result code other than OK, ROW and DONE.
  void check(int code, std::string_view doing) const;
  // Whether a transaction is open (SQLite may end one by itself after an I/O error).
  bool inTransaction() const;

 private:
  SqliteDatabase(std::filesystem::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

  std::filesystem::path file_;
  sqlite3* db_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace skirmish
