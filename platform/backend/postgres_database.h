#pragma once
// A thin owner of one PostgreSQL connection (libpq), with the statement interface of
// SqliteDatabase so that the store's SQL is written once: `?` placeholders (numbered $1,
// $2... when prepared), values only as bound parameters, a cache of prepared statements.
// Texts and numbers travel in text form, byte strings in binary. One connection serves one
// thread. The connection URL's password never appears in a message: see redactedUrl().

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "platform/backend/store_error.h"

namespace skirmish {

class PostgresDatabase;

// A cached statement borrowed for one use. Parameters are numbered from 1 and columns from
// 0, as SqliteStatement numbers them; the statement runs at the first step() or run().
class PostgresStatement {
 public:
  PostgresStatement(PostgresDatabase& db, const std::string& name, int parameters);
  PostgresStatement(PostgresStatement&& other) noexcept;
  PostgresStatement(const PostgresStatement&) = delete;
  PostgresStatement& operator=(const PostgresStatement&) = delete;
  PostgresStatement& operator=(PostgresStatement&&) = delete;
  ~PostgresStatement();

  PostgresStatement& bind(int index, std::string_view text);
  PostgresStatement& bind(int index, std::int64_t value);
  PostgresStatement& bind(int index, std::span<const unsigned char> bytes);
  PostgresStatement& bindNull(int index);

  // Advances to the next row; false when there is none. Throws StoreError.
  bool step();
  // Runs a statement whose rows are not wanted.
  void run();

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  struct Parameter {
    std::string value;
    bool null = true;
    bool binary = false;
  };
  Parameter& parameter(int index);
  void execute();

  PostgresDatabase* db_;
  const std::string* name_;
  std::vector<Parameter> parameters_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

class PostgresDatabase {
 public:
  // Connects to a "postgresql://" or "postgres://" URL. Fails with a message naming the
  // URL without its password.
  static Result<std::unique_ptr<PostgresDatabase>> open(const std::string& url);
  ~PostgresDatabase();
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  // The URL with its password (in the user part or as a parameter) replaced by "***".
  static std::string redactedUrl(std::string_view url);
  const std::string& name() const { return name_; }

  // The prepared statement for this SQL text, prepared on first use and kept. `sql` must
  // be a string literal: its address is the cache key.
  PostgresStatement statement(const char* sql);
  // Runs fixed SQL without parameters (schema scripts). Never pass outside input.
  void execScript(const char* sql);

  // Whether a transaction is open (also one a failed statement left to roll back).
  bool inTransaction() const;
  // Whether the server dropped the connection (libpq notices at the next statement).
  bool connectionLost() const;
  // Outside a transaction, connects again when the server dropped the connection.
  void reconnectIfLost();
  // "PostgreSQL 15.18": the server's version.
  std::string serverVersion() const;

  // Returns a successful result as it is; frees any other and throws StoreError, retryable
  // for SQLSTATEs 40001 (serialisation failure), 40P01 (deadlock) and 23505 (a unique key
  // taken meanwhile).
  PGresult* check(PGresult* result, std::string_view doing) const;

 private:
  PostgresDatabase(std::string name, PGconn* connection) : name_(std::move(name)), connection_(connection) {}
  friend class PostgresStatement;

  struct Prepared {
    std::string name;
    int parameters;
  };

  std::string name_;
  PGconn* connection_;
  std::unordered_map<const char*, Prepared> statements_;
};

}  // namespace skirmish
