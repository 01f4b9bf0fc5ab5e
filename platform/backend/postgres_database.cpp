/*
 * Wraps libpq so that failures become StoreError and results are freed by their owner.
 * PostgresDatabase::statement() numbers the placeholders, prepares the SQL once per session and
 * hands out a PostgresStatement; that gathers parameters, executes at the first step() or run()
 * and then reads rows from the result held in memory. Results of preparing, executing and scripts
 * all pass through check(). A statement points into its database and that database's cache, so it
 * must not outlive either.
 */
#include "platform/backend/postgres_database.h"

#include <charconv>
#include <utility>

namespace skirmish {

namespace {

// After any of these the server has aborted the transaction, so a retry means running it again
// from its beginning.
constexpr std::string_view kRetryableStates[] = {"40001", "40P01", "23505"};

// `?` outside quoted text becomes $1, $2, ...; returns the count.
int numberPlaceholders(std::string_view sql, std::string& out) {
  int count = 0;
  bool quoted = false;
  for (char c : sql) {
    // "a = ? AND b = '?'" becomes "a = $1 AND b = '?'" and counts 1. A doubled quote inside a text
    // flips the flag twice and changes nothing. Only single quotes are tracked, so the SQL must
    // keep question marks out of comments and quoted identifiers.
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$' + std::to_string(++count);
    } else {
      out += c;
    }
  }
  return count;
}

// libpq ends its messages with a newline, which would break up the longer messages built around
// them. Null gives an empty text.
std::string trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Replaces libpq's default processor, which prints the server's notices to stderr.
void ignoreNotice(void*, const char*) {}

}  // namespace

// ---------------------------------------------------------------- statement

PostgresStatement::PostgresStatement(PostgresDatabase& db, const std::string& name, int parameters)
    : db_(&db), name_(&name), parameters_(static_cast<std::size_t>(parameters)) {}

// Takes the result away from the other statement, so that only one destructor clears it.
PostgresStatement::PostgresStatement(PostgresStatement&& other) noexcept
    : db_(other.db_),
      name_(other.name_),
      parameters_(std::move(other.parameters_)),
      result_(std::exchange(other.result_, nullptr)),
      row_(other.row_) {}

PostgresStatement::~PostgresStatement() { PQclear(result_); }

// Maps the index from 1 to the vector's from 0. Parameters start out null, so one that is not
// bound is sent as NULL.
PostgresStatement::Parameter& PostgresStatement::parameter(int index) {
  if (index < 1 || static_cast<std::size_t>(index) > parameters_.size()) {
    throw StoreError(db_->name() + ": parameter " + std::to_string(index) + " out of range");
  }
  return parameters_[static_cast<std::size_t>(index - 1)];
}

PostgresStatement& PostgresStatement::bind(int index, std::string_view text) {
  // A text reaches libpq as a C string, which a NUL byte would cut short.
  if (text.find('\0') != std::string_view::npos) {
    throw StoreError(db_->name() + ": a text value holds a NUL character");
  }
  parameter(index) = Parameter{std::string(text), false, false};
  return *this;
}

PostgresStatement& PostgresStatement::bind(int index, std::int64_t value) {
  parameter(index) = Parameter{std::to_string(value), false, false};
  return *this;
}

// Sent in binary with its length, so zero bytes are allowed here, unlike in a text.
PostgresStatement& PostgresStatement::bind(int index, std::span<const unsigned char> bytes) {
  parameter(index) = Parameter{std::string(bytes.begin(), bytes.end()), false, true};
  return *this;
}

PostgresStatement& PostgresStatement::bindNull(int index) {
  parameter(index) = Parameter{};
  return *this;
}

void PostgresStatement::execute() {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Parameter& p : parameters_) {
    values.push_back(p.null ? nullptr : p.value.c_str());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  // The pointers lead into parameters_, which stays unchanged during this blocking call. The final
  // 0 asks for results in text form, which integer() relies on.
  result_ = PQexecPrepared(db_->connection_, name_->c_str(), static_cast<int>(values.size()), values.data(),
                           lengths.data(), formats.data(), 0);
  // check() frees a failed result before it throws. Left in result_, it would be freed a second
  // time by the destructor.
  PGresult* ran = std::exchange(result_, nullptr);
  db_->check(ran, *name_);
  result_ = ran;
}

bool PostgresStatement::step() {
  if (result_ == nullptr) execute();
  // row_ starts at -1, so the first call lands on row 0; with two rows the calls give true, true,
  // false. Columns may be read only after a true.
  return ++row_ < PQntuples(result_);
}

// Executes at most once: a further run() does nothing, and values bound after the first have no
// effect.
void PostgresStatement::run() {
  if (result_ == nullptr) execute();
}

bool PostgresStatement::isNull(int column) const { return PQgetisnull(result_, row_, column) != 0; }

std::int64_t PostgresStatement::integer(int column) const {
  const char* text = PQgetvalue(result_, row_, column);
  std::int64_t value = 0;
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number in range: "12" passes, "12.5" throws. So does a NULL, which
  // libpq hands over as an empty text; ask isNull() first where one can occur.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    throw StoreError(db_->name() + ": column " + std::to_string(column) + " is not a whole number");
  }
  return value;
}

std::string PostgresStatement::text(int column) const {
  return std::string(PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

// ---------------------------------------------------------------- database

std::string PostgresDatabase::redactedUrl(std::string_view url) {
  std::string out(url);
  const auto scheme = out.find("://");
  if (scheme == std::string::npos) return "(a database URL)";
  // Up to the last '@' before the parameters: a password with an unescaped '@' or '/' is
  // hidden whole, whatever libpq makes of it.
  const auto at = out.rfind('@', std::min(out.find('?'), out.size()));
  if (at != std::string::npos && at > scheme) {
    const auto colon = out.find(':', scheme + 3);
    if (colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  for (auto p = out.find('?'); p != std::string::npos; p = out.find('&', p + 1)) {
    if (out.compare(p + 1, 9, "password=") != 0) continue;
    const auto valueEnd = std::min(out.find('&', p + 1), out.size());
    // "password=" has 9 characters, so the value starts at p + 10. p stays on the separator before
    // the parameter, so the search for the next '&' is right although the text changed length.
    out.replace(p + 10, valueEnd - p - 10, "***");
  }
  return out;
}

Result<std::unique_ptr<PostgresDatabase>> PostgresDatabase::open(const std::string& url) {
  using Out = Result<std::unique_ptr<PostgresDatabase>>;
  const std::string name = "database " + redactedUrl(url);
  // Also turns away libpq's "host=... password=..." form, which redactedUrl() does not take apart.
  if (!url.starts_with("postgresql://") && !url.starts_with("postgres://")) {
    return Out::failure(name + ": a database URL starts with postgresql://");
  }
  PGconn* connection = PQconnectdb(url.c_str());
  if (connection == nullptr) return Out::failure("cannot connect to " + name + ": out of memory");
  if (PQstatus(connection) != CONNECTION_OK) {
    // Copied before PQfinish, which frees the connection's message with the connection.
    std::string why = trimmed(PQerrorMessage(connection));
    PQfinish(connection);
    return Out::failure("cannot connect to " + name + ": " + why);
  }
  // From here db owns the connection, and an early return closes it.
  std::unique_ptr<PostgresDatabase> db(new PostgresDatabase(name, connection));
  PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
  if (PQsetClientEncoding(connection, "UTF8") != 0) {
    return Out::failure(name + ": the server does not speak UTF-8: " + trimmed(PQerrorMessage(connection)));
  }
  return db;
}

PostgresDatabase::~PostgresDatabase() { PQfinish(connection_); }

PostgresStatement PostgresDatabase::statement(const char* sql) {
  // Looks up the address, not the text: a reused buffer would find the statement of its earlier
  // contents.
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    std::string numbered;
    const int parameters = numberPlaceholders(sql, numbered);
    // The names s1, s2, ... stay unique within a session because entries are only added, or all
    // dropped together when the session is replaced.
    Prepared prepared{"s" + std::to_string(statements_.size() + 1), parameters};
    // Throws before anything is cached, so a failed preparation is tried again at the next use. No
    // parameter types are given; the server infers them.
    PQclear(check(PQprepare(connection_, prepared.name.c_str(), numbered.c_str(), 0, nullptr), sql));
    it = statements_.emplace(sql, std::move(prepared)).first;
  }
  // The statement keeps a pointer to the cached name. Adding entries leaves it valid;
  // reconnectIfLost() clears the map and does not.
  return PostgresStatement(*this, it->second.name, it->second.parameters);
}

// PQexec accepts several statements in one string, which a prepared statement cannot hold.
void PostgresDatabase::execScript(const char* sql) { PQclear(check(PQexec(connection_, sql), sql)); }

bool PostgresDatabase::inTransaction() const {
  const auto status = PQtransactionStatus(connection_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PostgresDatabase::connectionLost() const { return PQstatus(connection_) != CONNECTION_OK; }

void PostgresDatabase::reconnectIfLost() {
  if (!connectionLost()) return;
  // Reopens the same PGconn with its original parameters, so connection_ and the notice processor
  // stay in place.
  PQreset(connection_);
  statements_.clear();  // prepared statements went with the old session
  if (PQstatus(connection_) != CONNECTION_OK) {
    throw StoreError("cannot connect to " + name_ + ": " + trimmed(PQerrorMessage(connection_)));
  }
  // The encoding belongs to the session, so the new one needs it set again.
  PQsetClientEncoding(connection_, "UTF8");
}

std::string PostgresDatabase::serverVersion() const {
  const int v = PQserverVersion(connection_);
  // 150018 gives 15 and 18. This split fits the two-part versions used since PostgreSQL 10.
  return "PostgreSQL " + std::to_string(v / 10000) + "." + std::to_string(v % 10000);
}

// Takes over the result. Null, which libpq returns when it runs out of memory or cannot send,
// counts as a fatal error.
PGresult* PostgresDatabase::check(PGresult* result, std::string_view doing) const {
  const auto status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  // Points into the result, so it must be compared before PQclear. An error without a state, such
  // as a lost connection, is not retryable.
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string why = trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
  if (why.empty()) why = trimmed(PQerrorMessage(connection_));
  bool retryable = false;
  for (std::string_view s : kRetryableStates) retryable = retryable || (state != nullptr && s == state);
  PQclear(result);
  throw StoreError(name_ + ": " + why + " (while " + std::string(doing.substr(0, 80)) + ")", retryable);
}

}  // namespace skirmish
