#include "apps/skirmish/admin_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

struct AdminRun {
  int code = 0;
  std::string out;
  std::string err;
  Json json() const { return Json::parse(out); }
};

class AdminCommandTest : public ::testing::Test {
 protected:
  AdminRun admin(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", seedFolder().string()});
    const auto where = testStore.arguments();
    args.insert(args.begin(), where.begin(), where.end());
    std::ostringstream out, err;
    AdminRun r;
    r.code = runAdminCommand(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  AdminRun ok(std::vector<std::string> args) {
    AdminRun r = admin(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r;
  }
  AdminRun refused(std::vector<std::string> args, const std::string& says) {
    AdminRun r = admin(args);
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    return r;
  }
  std::filesystem::path store() const { return testStore.file(); }

  TempDir dir;
  TestStore testStore{dir.path() / "ops"};
};

TEST_F(AdminCommandTest, AMissingStoreIsCreatedSeededAndTheConfigurationEdited) {
  const Json all = ok({"--json", "title", "get"}).json();
  EXPECT_EQ(all["project"], "skirmish-newest");
  EXPECT_EQ(all["title_data"]["max_coin_per_match"], "200");
  EXPECT_TRUE(testStore.postgres() || std::filesystem::exists(store()));
  EXPECT_EQ(ok({"title", "get", "QC"}).out, "2\n");

  ok({"title", "set", "max_coin_per_match", "300"});
  EXPECT_EQ(ok({"title", "get", "max_coin_per_match", "--json"}).json()["value"], "300");
  refused({"title", "set", "max_coin_per_match", "lots"}, "max_coin_per_match");
  refused({"title", "set", "QC", "7"}, "ad mode");
  refused({"title", "get", "no_such_key"}, "no key");
  EXPECT_EQ(ok({"title", "get", "max_coin_per_match"}).out, "300\n");
  // Another project keeps its own configuration.
  EXPECT_EQ(ok({"--project", "skirmish-old", "title", "get", "max_coin_per_match"}).out, "200\n");
}

TEST_F(AdminCommandTest, CatalogueItemsAreCreatedAndChangedOnlyWhenValid) {
  ok({"catalogue", "set", "pyro_goggles", "--class", "helmet", "--name", "Goggles", "--tags", "Pyro,Pyro2", "--co",
      "300", "--dm", "15", "--description", "new"});
  auto find = [&](const std::string& id) {
    const Json listed = ok({"--json", "catalogue", "list"}).json();
    for (const Json& item : listed["items"]) {
      if (item["ItemId"] == id) return item;
    }
    return Json();
  };
  const Json goggles = find("pyro_goggles");
  EXPECT_EQ(goggles["Tags"], (Json{"Pyro", "Pyro2"}));
  EXPECT_EQ(goggles["VirtualCurrencyPrices"], (Json{{"CO", 300}, {"DM", 15}}));

  ok({"catalogue", "set", "pyro_goggles", "--co", "none"});
  EXPECT_EQ(find("pyro_goggles")["VirtualCurrencyPrices"], (Json{{"DM", 15}}));
  EXPECT_EQ(find("pyro_goggles")["DisplayName"], "Goggles");

  refused({"catalogue", "set", "new_cap", "--class", "helmet", "--name", "Cap"}, "\"DM\" price");
  refused({"catalogue", "set", "pyro_goggles", "--class", "hat"}, "ItemClass");
  refused({"catalogue", "set", "pyro_goggles", "--tags", "Pyrro"}, "Pyrro");
  refused({"catalogue", "set", "../escape", "--class", "helmet", "--name", "X", "--dm", "1"}, "ItemId");
  refused({"catalogue", "set", "pyro_goggles", "--dm", "-4"}, "price");
  EXPECT_TRUE(find("new_cap").is_null());
  EXPECT_EQ(find("pyro_goggles")["ItemClass"], "helmet");
}

TEST_F(AdminCommandTest, PlayersAreCreatedShownAndCreditedWithAnAuditRecord) {
  const Json created = ok({"--json", "player", "create", "--device-id", "dev-alice", "--name", "Alice"}).json();
  const std::string id = created["account_id"];
  refused({"player", "create", "--device-id", "dev-other", "--name", "Alice"}, "Name not available");
  refused({"player", "create", "--device-id", "dev-alice", "--name", "Alice2"}, "has an account");

  EXPECT_EQ(ok({"--json", "player", "grant", "Alice", "CO", "500", "--reason", "support case 12"}).json()["balance"],
            500);
  EXPECT_EQ(ok({"--json", "player", "grant", id, "DM", "20", "--reason", "apology"}).json()["balance"], 20);
  refused({"player", "grant", "Alice", "CO", "-600", "--reason", "mistake"}, "within 0");
  refused({"player", "grant", "Alice", "GO", "5", "--reason", "x"}, "currency");
  refused({"player", "grant", "Nobody", "CO", "5", "--reason", "x"}, "Nobody");
  EXPECT_NE(admin({"player", "grant", "Alice", "CO", "5"}).code, 0);  // the reason is required
  EXPECT_EQ(ok({"--json", "player", "grant", "Alice", "CO", "-100", "--reason", "chargeback"}).json()["balance"], 400);

  const Json shown = ok({"player", "show", "Alice", "--json"}).json();
  EXPECT_EQ(shown["account_id"], id);
  EXPECT_EQ(shown["balances"], (Json{{"CO", 400}, {"DM", 20}}));
  EXPECT_EQ(shown["player_data"]["match_list"], "0-0-0-0-0");
  ASSERT_EQ(shown["operator_grants"].size(), 3u);
  EXPECT_EQ(shown["operator_grants"][0]["reason"], "support case 12");
  EXPECT_EQ(shown["operator_grants"][2]["amount"], -100);
  EXPECT_NE(ok({"player", "show", id}).out.find("CO 400"), std::string::npos);

  // The player signs in with that device id and finds it all.
  auto core = BackendCore::open(testStore.options(false, {}), std::make_shared<SystemBackendClock>());
  ASSERT_TRUE(core.ok()) << core.error();
  auto session = core.value()->call("", SignInWithDeviceIdRequest{kProject, "dev-alice", false});
  ASSERT_TRUE(session.ok()) << session.error().report();
  EXPECT_EQ(session->accountId, id);
  EXPECT_EQ(core.value()->call(session->sessionTicket, GetInventoryRequest{})->balances.at("CO"), 400);
  EXPECT_EQ(core.value()->call(session->sessionTicket, GetPlayerDataRequest{})->data->size(), 5u);
}

TEST_F(AdminCommandTest, BadStoresProjectsAndCommandsAreClearErrors) {
  if (!testStore.postgres()) {
    std::filesystem::create_directories(store().parent_path());
    std::ofstream(store()) << std::string(4096, 'z');
    refused({"title", "get"}, store().string());
    std::filesystem::remove(store());
  }

  refused({"--project", "nope", "title", "get"}, "unknown project \"nope\" (the store has skirmish-old");
  EXPECT_NE(admin({"title", "frobnicate"}).code, 0);
  EXPECT_NE(admin({}).code, 0);

  // No store named; both named.
  std::ostringstream out, err;
  EXPECT_NE(runAdminCommand({"title", "get"}, out, err), 0);
  EXPECT_NE(err.str().find("--store FILE or --db URL"), std::string::npos) << err.str();
  EXPECT_NE(runAdminCommand({"--store", "a.sqlite", "--db", "postgresql://h/d", "title", "get"}, out, err), 0);
}

TEST(AdminDatabaseTest, ADatabaseUrlsPasswordIsNeverPrinted) {
  // Nothing listens on port 1: the connection fails, and the message names the URL.
  std::ostringstream out, err;
  EXPECT_NE(runAdminCommand({"--db", "postgresql://ops:pw-secret-77@127.0.0.1:1/skirmish", "title", "get"}, out, err),
            0);
  EXPECT_NE(err.str().find("postgresql://ops:***@127.0.0.1:1/skirmish"), std::string::npos) << err.str();
  EXPECT_EQ((out.str() + err.str()).find("pw-secret-77"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace skirmish::test
