#pragma once
// Shared by the backend tests: a temporary folder, the shipped seed files, a store of the
// suite's kind, a core on a manual clock, and a snapshot of everything a refused call must
// leave alone.
//
// The backend suites run twice: on SQLite files, and with SKIRMISH_TEST_STORE=postgres on
// PostgreSQL, where each test gets a fresh schema of the database SKIRMISH_TEST_POSTGRES
// names (scripts/test starts a private server). Without that database the PostgreSQL run
// skips, unless SKIRMISH_REQUIRE_POSTGRES=1, when it fails.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend_core.h"
#include "platform/backend/backend_operator.h"
#include "platform/backend/postgres_database.h"

namespace skirmish::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skirmish-backend-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path seedFolder() { return std::filesystem::path(SKIRMISH_ASSET_DIR) / "config"; }

inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

inline bool onPostgres() { return environment("SKIRMISH_TEST_STORE") == "postgres"; }

// Skips (or, when required, fails) the whole PostgreSQL run when its server is missing.
class PostgresEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!onPostgres()) return;
    const std::string url = environment("SKIRMISH_TEST_POSTGRES");
    const bool required = environment("SKIRMISH_REQUIRE_POSTGRES") == "1";
    std::string problem = "SKIRMISH_TEST_POSTGRES names no database";
    if (!url.empty()) {
      auto db = PostgresDatabase::open(url);
      if (db) return;
      problem = db.error();
    }
    if (required) FAIL() << "PostgreSQL is required for this run: " << problem;
    GTEST_SKIP() << "PostgreSQL run skipped: " << problem << " (scripts/test starts a server)";
  }
};

inline ::testing::Environment* const kPostgresEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

// Where one test's store lives: `folder`/NAME.sqlite, or on PostgreSQL a schema made for
// the test and dropped after it.
class TestStore {
 public:
  explicit TestStore(const std::filesystem::path& folder, const std::string& name = "backend")
      : file_(folder / (name + ".sqlite")) {
    if (!onPostgres()) return;
    static int made = 0;
    schema_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++made) + "_" + name;
    adminSql("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
    const std::string base = environment("SKIRMISH_TEST_POSTGRES");
    url_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_ +
           "&application_name=" + schema_;
  }
  ~TestStore() {
    if (!schema_.empty()) adminSql("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  bool postgres() const { return !url_.empty(); }
  // The SQLite file (unused on PostgreSQL).
  const std::filesystem::path& file() const { return file_; }
  const std::string& url() const { return url_; }
  const std::string& schema() const { return schema_; }
  BackendStoreOptions options(bool createIfMissing = true, std::filesystem::path seed = seedFolder()) const {
    return BackendStoreOptions{file_, createIfMissing, std::move(seed), url_};
  }
  // How skirmish-backend and skirmish admin are told about this store.
  std::vector<std::string> arguments() const {
    if (postgres()) return {"--db", url_};
    return {"--store", file_.string()};
  }

  // Ends the server side of every connection to this store (as a restart of the server would).
  void dropConnections() const {
    adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + schema_ + "'");
  }

  // Runs fixed SQL of a test on the test server's database, outside any test's schema.
  static void adminSql(const std::string& sql) {
    auto db = PostgresDatabase::open(environment("SKIRMISH_TEST_POSTGRES"));
    ASSERT_TRUE(db.ok()) << db.error();
    db.value()->execScript(sql.c_str());
  }

 private:
  std::filesystem::path file_;
  std::string schema_;
  std::string url_;
};

// 2024-03-10T12:00:00Z, a Sunday in the middle of a server day.
inline BackendTime testStart() { return parseBackendTime("2024-03-10T12:00:00.000Z").value(); }

inline const std::string kProject = "skirmish-newest";

template <class T>
std::optional<BackendError> errorOf(const BackendResult<T>& r) {
  if (r.ok()) return std::nullopt;
  return r.error();
}

// Gives currency as an operator would (the client protocol cannot).
inline void giveAsOperator(BackendStore& store, const BackendClock& clock, const std::string& accountId,
                           std::string_view currency, std::int64_t amount) {
  BackendOperator op(store, clock);
  auto r = op.grant(kProject, {.accountId = accountId,
                               .currency = currency,
                               .amount = amount,
                               .reason = "test setup",
                               .operatorName = "tests"});
  ASSERT_TRUE(r.ok()) << r.error().report();
}

// Everything about an account that a call could change, as one comparable text.
inline std::string storeSnapshot(BackendStore& store, const BackendClock& clock, const std::string& accountId) {
  BackendOperator op(store, clock);
  auto p = op.player(kProject, accountId);
  EXPECT_TRUE(p.ok());
  if (!p) return {};
  Json items = Json::array();
  for (const auto& i : p->inventory) items.push_back(i.itemId);
  const auto& a = p->account;
  return Json{{"name", a.displayName.value_or("-")},
              {"daily", a.dailyRewardDay.value_or(-1)},
              {"video", a.videoRewardAt ? toMillis(*a.videoRewardAt) : -1},
              {"match", a.matchGrantAt ? toMillis(*a.matchGrantAt) : -1},
              {"balances", p->balances},
              {"items", items},
              {"data", p->playerData}}
      .dump();
}

class CoreFixture : public ::testing::Test {
 public:
  std::filesystem::path storeFile() const { return testStore.file(); }

  std::unique_ptr<BackendCore> openCore() {
    auto core = BackendCore::open(testStore.options(), clock);
    EXPECT_TRUE(core.ok()) << core.error();
    return core ? std::move(core).value() : nullptr;
  }

  // A new account with a display name; returns its session.
  SignInReply signUp(const std::string& deviceId, const std::string& name = {}, const std::string& project = kProject) {
    auto reply = core->call("", SignInWithDeviceIdRequest{project, deviceId, true});
    EXPECT_TRUE(reply.ok()) << reply.error().report();
    if (!name.empty()) {
      auto named = core->call(reply->sessionTicket, UpdateDisplayNameRequest{name});
      EXPECT_TRUE(named.ok()) << named.error().report();
    }
    return reply.value();
  }

  std::int64_t balance(const std::string& ticket, std::string_view currency) {
    auto inv = core->call(ticket, GetInventoryRequest{});
    EXPECT_TRUE(inv.ok()) << inv.error().report();
    return inv ? inv->balances.at(std::string(currency)) : -1;
  }

  void give(const std::string& accountId, std::string_view currency, std::int64_t amount) {
    giveAsOperator(core->store(), *clock, accountId, currency, amount);
  }
  std::string snapshot(const std::string& accountId) { return storeSnapshot(core->store(), *clock, accountId); }

  TempDir dir;
  TestStore testStore{dir.path()};
  std::shared_ptr<ManualBackendClock> clock = std::make_shared<ManualBackendClock>(testStart());
  std::unique_ptr<BackendCore> core = openCore();
};

}  // namespace skirmish::test
