#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/backend/postgres_database.h"
#include "platform/backend/store_schema.h"
#include "tests/platform/backend/backend_fixture.h"
#include "tests/platform/backend/refusal_cases.h"

namespace skirmish::test {
namespace {

using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs fixed SQL on a raw connection, as an older program or another tool would.
void rawExec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Waits for a forked child and returns its exit code (or 128 + signal).
int waitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class StoreTest : public CoreFixture {};

TEST_F(StoreTest, MigratesAStoreOfThePreviousVersion) {
  core.reset();
  const TestStore v1(dir.path(), "v1");
  // A store as version 1 left it: the first migration only, and data of its time.
  const std::string data =
      "UPDATE schema_version SET version = 1;"
      "INSERT INTO projects VALUES ('skirmish-newest', 0);"
      "INSERT INTO accounts (account_id, project_id, display_name, created_at) "
      "  VALUES ('00000000000000AA', 'skirmish-newest', 'Veteran', 0);"
      "INSERT INTO balances VALUES ('00000000000000AA', 'CO', 700), ('00000000000000AA', 'DM', 3);"
      "INSERT INTO inventory VALUES ('I1', '00000000000000AA', 'spy_fedora', 'helmet', 'Fedora', "
      "0, 'CO', 650);";
  if (v1.postgres()) {
    TestStore::adminSql("SET search_path TO " + v1.schema() + ";" + storeMigrations(StoreDialect::Postgres)[0].script +
                        data);
  } else {
    rawExec(v1.file(), storeMigrations(StoreDialect::Sqlite)[0].script);
    rawExec(v1.file(), data);
  }

  auto store = BackendStore::open(v1.options(false, {}));
  ASSERT_TRUE(store.ok()) << store.error();
  BackendOperator op(*store.value(), *clock);
  auto before = op.player(kProject, "00000000000000AA");
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before->account.displayName, "Veteran");
  EXPECT_EQ(before->balances.at("CO"), 700);
  ASSERT_EQ(before->inventory.size(), 1u);
  // Version 2's audit table works on the migrated store.
  auto granted = op.grant(kProject, {.accountId = "00000000000000AA",
                                     .currency = "CO",
                                     .amount = 50,
                                     .reason = "migration check",
                                     .operatorName = "tests"});
  ASSERT_TRUE(granted.ok()) << granted.error().report();
  EXPECT_EQ(granted.value(), 750);
  EXPECT_EQ(op.player(kProject, "00000000000000AA")->operatorGrants.size(), 1u);
  store.value().reset();

  auto reopened = BackendStore::open(v1.options(false, {}));
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  BackendOperator again(*reopened.value(), *clock);
  EXPECT_EQ(again.player(kProject, "00000000000000AA")->balances.at("CO"), 750);
}

// Opening a bad file names it, explains, and leaves it as it was.
TEST_F(StoreTest, ABadStoreIsAClearErrorAndStaysUntouched) {
  if (testStore.postgres()) GTEST_SKIP() << "the cases are SQLite files";
  core.reset();
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  };
  const std::vector<Case> cases{
      {"garbage", [](const auto& f) { writeFile(f, std::string(8192, 'x')); }, "not a backend store"},
      {"foreign database",
       [](const auto& f) { rawExec(f, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hi');"); },
       "not a backend store"},
      {"newer version",
       [&](const auto& f) {
         std::filesystem::copy_file(storeFile(), f);
         rawExec(f, "UPDATE schema_version SET version = 99;");
       },
       "newer than this program"},
      {"damaged page",
       [&](const auto& f) {
         std::filesystem::copy_file(storeFile(), f);
         std::string bytes = readFile(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
         writeFile(f, bytes);
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path() / (std::string(c.name) + ".sqlite");
    c.make(file);
    const std::string before = readFile(file);
    auto opened = BackendCore::open({file, true, seedFolder()}, clock);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find(file.string()), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find(c.says), std::string::npos) << opened.error();
    EXPECT_EQ(readFile(file), before);
  }

  auto missing = BackendCore::open({dir.path() / "missing.sqlite", false, seedFolder()}, clock);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing.sqlite does not exist"), std::string::npos) << missing.error();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.sqlite"));
}

TEST_F(StoreTest, AReportedWriteSurvivesAKillRightAfter) {
  const SignInReply s = signUp("device-a", "Alice");
  core.reset();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto c = BackendCore::open(testStore.options(false, {}), clock);
    if (!c) _exit(2);
    auto r = c.value()->call(s.sessionTicket, AddCurrencyRequest{"CO", 123, GrantReason::Match, "m1"});
    if (!r) _exit(3);
    kill(getpid(), SIGKILL);  // no destructor, no checkpoint, no close
    _exit(4);
  }
  ASSERT_EQ(waitFor(child), 128 + SIGKILL);
  core = openCore();
  EXPECT_EQ(balance(s.sessionTicket, kCoins), 123);
}

// Two processes buy and take match grants with one account on one store: every coin is
// spent once and every match token applied once.
TEST_F(StoreTest, TwoProcessesNeverSpendTheSameCoinsTwice) {
  const SignInReply s = signUp("device-a", "Alice");
  give(s.accountId, kCoins, 2000);
  const std::vector<std::pair<std::string, std::int64_t>> items{
      {"soldier_kettle_helmet", 600}, {"heavy_fur_hat", 500},
      {"sniper_bush_hat", 550},       {"spy_fedora", 650},
      {"demoman_tam", 500},           {"pyro_fire_helmet", 600},
      {"engineer_hard_hat", 450},     {"scout_baseball_cap", 400}};
  constexpr std::int64_t kPerMatch = 10;
  core.reset();

  // Both children start when the parent closes this pipe.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto c = BackendCore::open(testStore.options(false, {}), clock, {.matchGrantInterval = 0s});
      if (!c) _exit(100);
      auto signIn = c.value()->call("", SignInWithDeviceIdRequest{kProject, "device-a", false});
      if (!signIn) _exit(101);
      close(start[1]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) _exit(103);
      int bought = 0;
      // Opposite orders, so both fight over the same coins; the same match tokens, so
      // both try to apply each.
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t at = p == 0 ? i : items.size() - 1 - i;
        const auto& [item, price] = items[at];
        auto r = c.value()->call(signIn->sessionTicket, PurchaseItemRequest{item, price, "CO"});
        if (r)
          ++bought;
        else if (r.error().code == BackendErrorCode::StoreFailure)
          _exit(102);
        auto g = c.value()->call(signIn->sessionTicket, matchCoins(kPerMatch, "match-" + std::to_string(at)));
        if (!g) _exit(104);
      }
      _exit(bought);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  int bought = 0;
  for (pid_t child : children) {
    const int code = waitFor(child);
    ASSERT_LT(code, 100) << "child failed with " << code;
    bought += code;
  }

  core = openCore();
  auto inv = core->call(s.sessionTicket, GetInventoryRequest{});
  ASSERT_TRUE(inv.ok());
  EXPECT_EQ(static_cast<int>(inv->items.size()), bought);
  std::int64_t spent = 0;
  for (const auto& item : inv->items) spent += item.unitPrice;
  const std::int64_t granted = kPerMatch * static_cast<std::int64_t>(items.size());
  EXPECT_EQ(inv->balances.at("CO"), 2000 + granted - spent);
  EXPECT_GE(inv->balances.at("CO"), 0);
  EXPECT_GE(bought, 3);  // what 2,000 coins buy at least, whoever wins each race
}

// Several operations in one transaction (the server's group commit): each is a savepoint
// whose rollback undoes only its own writes, and the outer commit keeps the others.
TEST_F(StoreTest, ATransactionInsideAnotherIsASavepoint) {
  BackendStore& store = core->store();
  {
    StoreTransaction outer(store, StoreTransaction::Kind::Write);
    {
      StoreTransaction kept(store, StoreTransaction::Kind::Write);
      store.setTitleValue(kProject, "kept", "1");
      kept.commit();
    }
    {
      StoreTransaction undone(store, StoreTransaction::Kind::Write);
      store.setTitleValue(kProject, "undone", "1");
    }
    EXPECT_TRUE(store.inTransaction());
    outer.commit();
  }
  EXPECT_FALSE(store.inTransaction());
  core = openCore();
  StoreTransaction read(core->store(), StoreTransaction::Kind::Read);
  EXPECT_EQ(core->store().titleValue(kProject, "kept"), "1");
  EXPECT_EQ(core->store().titleValue(kProject, "undone"), std::nullopt);
}

TEST_F(StoreTest, AConnectionTheDatabaseDroppedIsMadeAgain) {
  if (!testStore.postgres()) GTEST_SKIP() << "a database server's connection";
  const SignInReply s = signUp("device-a", "Alice");
  give(s.accountId, kCoins, 100);
  testStore.dropConnections();
  EXPECT_EQ(balance(s.sessionTicket, kCoins), 100);
  testStore.dropConnections();
  auto paid = core->call(s.sessionTicket, matchCoins(50, "m1"));
  ASSERT_TRUE(paid.ok()) << paid.error().report();
  EXPECT_EQ(paid->balance, 150);
}

// A database that holds something else, or a newer schema, is refused and left as it was.
TEST_F(StoreTest, ADatabaseOfOtherTablesOrANewerSchemaIsRefusedAndUntouched) {
  if (!testStore.postgres()) GTEST_SKIP() << "the SQLite cases are files";
  const TestStore foreign(dir.path(), "foreign");
  TestStore::adminSql("CREATE TABLE " + foreign.schema() + ".notes (text TEXT)");
  auto refused = BackendStore::open(foreign.options());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("holds tables but not a backend store"), std::string::npos) << refused.error();

  core.reset();
  TestStore::adminSql("UPDATE " + testStore.schema() + ".schema_version SET version = 99");
  auto newer = BackendStore::open(testStore.options());
  ASSERT_FALSE(newer.ok());
  EXPECT_NE(newer.error().find("newer than this program"), std::string::npos) << newer.error();

  const TestStore empty(dir.path(), "empty");
  auto notCreated = BackendStore::open(empty.options(false));
  ASSERT_FALSE(notCreated.ok());
  EXPECT_NE(notCreated.error().find("holds no backend store"), std::string::npos) << notCreated.error();
  auto created = BackendStore::open(empty.options(true));
  EXPECT_TRUE(created.ok()) << created.error();
}

TEST(DatabaseUrl, APasswordNeverReachesAMessage) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"postgresql://ops:pw-1@db.internal:5432/skirmish", "postgresql://ops:***@db.internal:5432/skirmish"},
      {"postgresql://ops@db/skirmish", "postgresql://ops@db/skirmish"},
      {"postgresql://ops:p@ss/word@db/s", "postgresql://ops:***@db/s"},
      {"postgresql://ops:p@ss@db/s", "postgresql://ops:***@db/s"},
      {"postgres://db/s?sslmode=require&password=pw-2&user=ops",
       "postgres://db/s?sslmode=require&password=***&user=ops"},
      {"postgresql://db/s?password=pw-3", "postgresql://db/s?password=***"},
      {"postgresql://ops:pw-4@[::1]:5432/s", "postgresql://ops:***@[::1]:5432/s"},
      {"host=db password=pw-5", "(a database URL)"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(PostgresDatabase::redactedUrl(url), shown) << url;

  auto refused = BackendStore::open({.database = "host=db password=pw-5"});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("starts with postgresql://"), std::string::npos) << refused.error();
  EXPECT_EQ(refused.error().find("pw-5"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace skirmish::test
