// The server's transport: statuses, bounds, the log, metrics, stopping and restarting.
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/backend/json_dispatch.h"
#include "services/backend/backend_server.h"
#include "tests/platform/backend/refusal_cases.h"
#include "tests/services/backend/server_process.h"

namespace skirmish::test {
namespace {

using Code = BackendErrorCode;

std::string repeated(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Answer {
  int status = 0;
  Json body;
  std::string error() const {
    return body.is_object() && body.contains("Error") ? body["Error"].get<std::string>() : "";
  }
};

class BackendServerTest : public ::testing::Test {
 protected:
  Answer postRaw(std::string_view operation, const std::string& body, const std::string& authorization) {
    httplib::Client http(server->url());
    http.set_read_timeout(20s);
    httplib::Headers headers;
    if (!authorization.empty()) headers.emplace("Authorization", authorization);
    auto res = http.Post("/v1/" + std::string(operation), headers, body, "application/json");
    if (!res) return Answer{0, Json(httplib::to_string(res.error()))};
    return Answer{res->status, Json::parse(res->body, nullptr, false)};
  }
  template <class Request>
  Answer post(const Request& r, const std::string& ticket = {}) {
    return postRaw(Request::kOperation, toJson(r).dump(), ticket.empty() ? "" : "Bearer " + ticket);
  }
  SignInReply signUp(const std::string& deviceId) {
    const Answer a = post(SignInWithDeviceIdRequest{kProject, deviceId, true});
    EXPECT_EQ(a.status, 200) << a.body.dump();
    SignInReply reply;
    EXPECT_TRUE(fromJson(a.body, reply).ok()) << a.body.dump();
    return reply;
  }
  std::string snapshot(const std::string& accountId) {
    auto store = openStore(testStore);
    return store ? storeSnapshot(*store, clock, accountId) : "";
  }
  void give(const std::string& accountId, std::string_view currency, std::int64_t amount) {
    auto store = openStore(testStore);
    giveAsOperator(*store, clock, accountId, currency, amount);
  }
  std::string get(const std::string& path) {
    httplib::Client http(server->url());
    auto res = http.Get(path);
    return res && res->status == 200 ? res->body : "";
  }

  TempDir dir;
  TestStore testStore{dir.path()};
  SystemBackendClock clock;
  std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>(testStore);
};

TEST_F(BackendServerTest, BadRequestsGetTheirStatusAndErrorAndChangeNothing) {
  const SignInReply alice = signUp("device-alice");
  give(alice.accountId, kCoins, 1000);
  const std::string buyHat = toJson(buy("spy_top_hat", 1200, kCoins)).dump();
  struct Case {
    std::string name;
    std::string operation;
    std::string body;
    std::string authorization;
    int status;
    std::string error;
  };
  const std::string bearer = "Bearer " + alice.sessionTicket;
  const std::vector<Case> cases{
      {"malformed JSON", "PurchaseItem", "{\"ItemId\": ", bearer, 400, "InvalidRequest"},
      {"not an object", "PurchaseItem", "[1, 2]", bearer, 400, "InvalidRequest"},
      {"over the size limit", "UpdatePlayerData", "{\"Data\": {\"k\": \"" + std::string((1 << 20) + 1, 'x') + "\"}}",
       bearer, 413, "InvalidRequest"},
      {"unknown operation", "MintCoins", "{}", bearer, 404, "UnknownOperation"},
      {"an error text quoting a key cut inside a character", "UpdatePlayerData",
       "{\"Data\": {\"a" + repeated("\xc3\xa9", 40) + "\": \"v\"}}", bearer, 400, "InvalidRequest"},
      {"no ticket", "PurchaseItem", buyHat, "", 401, "NotSignedIn"},
      {"forged ticket", "PurchaseItem", buyHat, "Bearer " + std::string(64, 'f'), 401, "NotSignedIn"},
      {"ticket in another scheme", "PurchaseItem", buyHat, "Basic " + alice.sessionTicket, 401, "NotSignedIn"},
      {"wrong price", "PurchaseItem", toJson(buy("spy_top_hat", 1, kCoins)).dump(), bearer, 409, "PriceMismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = snapshot(alice.accountId);
    const Answer a = postRaw(c.operation, c.body, c.authorization);
    EXPECT_EQ(a.status, c.status) << a.body.dump();
    EXPECT_EQ(a.error(), c.error) << a.body.dump();
    EXPECT_EQ(snapshot(alice.accountId), before);
  }
  // A body near the limit is taken: the largest update the protocol allows, escaped.
  UpdatePlayerDataRequest largest;
  for (int i = 0; i < 32; ++i) largest.data["k" + std::to_string(i)] = std::string(4096, '"');
  EXPECT_GT(toJson(largest).dump().size(), 256u * 1024u);
  EXPECT_EQ(post(largest, alice.sessionTicket).status, 200);
}

TEST_F(BackendServerTest, LogNamesOperationAccountAndStatusButNoSecrets) {
  const SignInReply alice = signUp("device-secret-42");
  ASSERT_EQ(post(UpdatePlayerDataRequest{{{"hidden_key", "hidden-value"}}}, alice.sessionTicket).status, 200);
  ASSERT_EQ(post(SignInWithCustomIdRequest{kProject, "custom-secret-43", true}).status, 200);
  ASSERT_EQ(postRaw("Mint\nCoins", "{}", "").status, 404);
  ASSERT_EQ(server->terminate(), 0);
  const std::string log = server->log();
  EXPECT_NE(log.find("SignInWithDeviceId account=" + alice.accountId + " status=200"), std::string::npos) << log;
  EXPECT_NE(log.find("UpdatePlayerData account=" + alice.accountId + " status=200"), std::string::npos) << log;
  EXPECT_NE(log.find("(unknown) account=- status=404 UnknownOperation"), std::string::npos) << log;
  for (const std::string& secret : {alice.sessionTicket, std::string("device-secret-42"),
                                    std::string("custom-secret-43"), std::string("hidden"), std::string("Mint")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " is in the log:\n" << log;
  }
}

TEST_F(BackendServerTest, HealthAndMetricsCountRequestsErrorsAndLatencies) {
  EXPECT_EQ(get("/health"), "ok\n");
  const SignInReply alice = signUp("device-a");
  ASSERT_EQ(post(buy("spy_top_hat", 1, kCoins), alice.sessionTicket).status, 409);
  ASSERT_EQ(post(GetInventoryRequest{}, alice.sessionTicket).status, 200);
  const std::string metrics = get("/metrics");
  for (const std::string line :
       {"skirmish_backend_requests_total 3\n", "skirmish_backend_errors_total{code=\"PriceMismatch\"} 1\n",
        "skirmish_backend_errors_total{code=\"InvalidRequest\"} 0\n",
        "skirmish_backend_request_duration_ms_count{operation=\"PurchaseItem\"} 1\n",
        "skirmish_backend_request_duration_ms_bucket{operation=\"GetInventory\",le=\"+Inf\"} 1\n",
        "skirmish_backend_committed_operations_total 2\n"}) {
    EXPECT_NE(metrics.find(line), std::string::npos) << line << " is not in:\n" << metrics;
  }
}

TEST_F(BackendServerTest, RatesAreBoundPerTicketAndSignInsPerAddress) {
  server = std::make_unique<ServerProcess>(
      testStore, std::vector<std::string>{"--signin-rate", "0.1", "--signin-burst", "3", "--ticket-rate", "0.1",
                                          "--ticket-burst", "2"});
  const SignInReply a = signUp("device-a");
  const SignInReply b = signUp("device-b");
  EXPECT_EQ(post(GetInventoryRequest{}, a.sessionTicket).status, 200);
  EXPECT_EQ(post(GetInventoryRequest{}, a.sessionTicket).status, 200);
  const Answer third = post(GetInventoryRequest{}, a.sessionTicket);
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(third.error(), "RateLimited");
  EXPECT_EQ(post(GetInventoryRequest{}, b.sessionTicket).status, 200);  // another ticket has its own
  EXPECT_EQ(post(SignInWithDeviceIdRequest{kProject, "device-c", true}).status, 200);
  EXPECT_EQ(post(SignInWithDeviceIdRequest{kProject, "device-d", true}).status, 429);
}

TEST_F(BackendServerTest, APurchaseRepliedBeforeAKillIsThereAfterARestartAndAPaymentIsAppliedOnce) {
  const SignInReply alice = signUp("device-a");
  give(alice.accountId, kCoins, 1000);
  ASSERT_EQ(post(buy("spy_top_hat", 1200, kCoins), alice.sessionTicket).error(), "InsufficientFunds");
  ASSERT_EQ(post(buy("1_dance", 500, kCoins), alice.sessionTicket).status, 200);
  ASSERT_EQ(post(matchCoins(120, "match-7"), alice.sessionTicket).status, 200);
  server->kill();

  server = std::make_unique<ServerProcess>(testStore);
  // The payment's first reply is taken as lost: the client sends it again with its token.
  const Answer again = post(matchCoins(120, "match-7"), alice.sessionTicket);
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.body["Balance"], 620);
  auto store = openStore(testStore);
  auto p = BackendOperator(*store, clock).player(kProject, alice.accountId);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->inventory.size(), 1u);
  EXPECT_EQ(p->inventory[0].itemId, "1_dance");
  EXPECT_EQ(p->balances.at("CO"), 620);
}

// Two servers on one store, each hammered on connections of its own with purchases and
// match grants of one account: every coin is spent once and every token applied once.
TEST_F(BackendServerTest, TwoServersOnOneStoreNeverSpendTheSameCoinsTwice) {
  const std::vector<std::string> unbounded{"--match-grant-interval", "0", "--ticket-rate", "0"};
  server = std::make_unique<ServerProcess>(testStore, unbounded);
  const ServerProcess second(testStore, unbounded);
  const SignInReply alice = signUp("device-a");
  give(alice.accountId, kCoins, 2000);
  const std::vector<std::pair<std::string, std::int64_t>> items{
      {"soldier_kettle_helmet", 600}, {"heavy_fur_hat", 500},
      {"sniper_bush_hat", 550},       {"spy_fedora", 650},
      {"demoman_tam", 500},           {"pyro_fire_helmet", 600},
      {"engineer_hard_hat", 450},     {"scout_baseball_cap", 400}};
  constexpr std::int64_t kPerMatch = 10;

  // Each client buys the items in its order between match grants: the shared tokens are
  // applied once, the client's own all, and every write races the other server's.
  constexpr int kClients = 4;
  constexpr int kGrantsEach = 12;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c, url = c % 2 == 0 ? server->url() : second.url()] {
      httplib::Client http(url);
      http.set_read_timeout(20s);
      const httplib::Headers headers{{"Authorization", "Bearer " + alice.sessionTicket}};
      auto post = [&](std::string_view operation, const Json& body, int refusal) {
        auto res = http.Post("/v1/" + std::string(operation), headers, body.dump(), "application/json");
        if (!res || (res->status != 200 && res->status != refusal)) ++failures;
      };
      for (int i = 0; i < kGrantsEach; ++i) {
        const std::size_t at = static_cast<std::size_t>(c < 2 ? i : kGrantsEach - 1 - i);
        if (at < items.size()) post("PurchaseItem", toJson(buy(items[at].first, items[at].second, kCoins)), 409);
        const std::string token = i % 2 == 0 ? "shared-" + std::to_string(i) : "own-" + std::to_string(c * 100 + i);
        post("AddCurrency", toJson(matchCoins(kPerMatch, token)), 200);
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0) << server->log() << second.log();

  auto store = openStore(testStore);
  auto p = BackendOperator(*store, clock).player(kProject, alice.accountId);
  ASSERT_TRUE(p.ok());
  std::int64_t spent = 0;
  for (const auto& item : p->inventory) spent += item.unitPrice;
  EXPECT_GE(p->inventory.size(), 3u);
  const std::int64_t tokens = kGrantsEach / 2 + kClients * kGrantsEach / 2;
  EXPECT_EQ(p->balances.at("CO"), 2000 + kPerMatch * tokens - spent);
}

TEST_F(BackendServerTest, TheMatchGrantIntervalIsASetting) {
  server = std::make_unique<ServerProcess>(testStore, std::vector<std::string>{"--match-grant-interval", "0"});
  const SignInReply alice = signUp("device-a");
  EXPECT_EQ(post(matchCoins(100, "m1"), alice.sessionTicket).status, 200);
  EXPECT_EQ(post(matchCoins(100, "m2"), alice.sessionTicket).status, 200);
}

TEST_F(BackendServerTest, AnExpiredTicketIsRefusedUntilTheNextSignIn) {
  server = std::make_unique<ServerProcess>(testStore, std::vector<std::string>{"--session-hours", "0.0003"});  // 1 s
  const SignInReply alice = signUp("device-a");
  std::this_thread::sleep_for(1500ms);
  const Answer expired = post(GetInventoryRequest{}, alice.sessionTicket);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.error(), "SessionExpired");
  EXPECT_EQ(post(GetInventoryRequest{}, signUp("device-a").sessionTicket).status, 200);
}

TEST_F(BackendServerTest, SigtermExitsZeroAfterAnsweringTheRequestsInFlight) {
  const SignInReply alice = signUp("device-a");
  std::atomic<int> answered{0};
  std::atomic<int> broken{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&, url = server->url()] {
      httplib::Client http(url);
      const httplib::Headers headers{{"Authorization", "Bearer " + alice.sessionTicket}};
      for (int n = 0; n < 50; ++n) {
        auto res = http.Post("/v1/GetServerTime", headers, "{}", "application/json");
        if (!res) return;  // refused once the server stopped accepting
        (res->status == 200 || res->status == 429 ? answered : broken)++;
      }
    });
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server->terminate(), 0) << server->log();
  for (auto& t : clients) t.join();
  EXPECT_GT(answered.load(), 0);
  EXPECT_EQ(broken.load(), 0);
}

TEST(BackendServerDatabaseTest, AnUnreachableDatabaseStopsTheServerAndItsPasswordIsNotPrinted) {
  TempDir dir;
  // Nothing listens on port 1.
  const auto [status, log] = ServerProcess::runToExit(
      dir.path(), {SKIRMISH_BACKEND_BIN, "--db", "postgresql://ops:pw-secret-77@127.0.0.1:1/skirmish", "--port", "0"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(log.find("cannot connect to database postgresql://ops:***@127.0.0.1:1/skirmish"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw-secret-77"), std::string::npos) << log;
}

TEST(BackendServerBindTest, ABindOutsideLoopbackNeedsTlsOrInsecure) {
  TempDir dir;
  const auto [status, log] = ServerProcess::runToExit(
      dir.path(),
      {SKIRMISH_BACKEND_BIN, "--store", (dir.path() / "s.sqlite").string(), "--host", "0.0.0.0", "--port", "0"});
  EXPECT_NE(status, 0);
  EXPECT_NE(log.find("needs --tls-cert and --tls-key"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.sqlite"));

  for (const auto& [host, loopback] : std::vector<std::pair<std::string, bool>>{{"127.0.0.1", true},
                                                                                {"127.8.9.10", true},
                                                                                {"::1", true},
                                                                                {"localhost", true},
                                                                                {"0.0.0.0", false},
                                                                                {"::", false},
                                                                                {"10.0.0.1", false},
                                                                                {"128.0.0.1", false},
                                                                                {"example.org", false}}) {
    EXPECT_EQ(isLoopbackHost(host), loopback) << host;
  }
}

TEST(BackendServerStatusTest, EachErrorCodeHasItsStatus) {
  EXPECT_EQ(httpStatus(Code::InvalidRequest), 400);
  EXPECT_EQ(httpStatus(Code::NotSignedIn), 401);
  EXPECT_EQ(httpStatus(Code::SessionExpired), 401);
  EXPECT_EQ(httpStatus(Code::UnknownOperation), 404);
  EXPECT_EQ(httpStatus(Code::RateLimited), 429);
  EXPECT_EQ(httpStatus(Code::StoreFailure), 503);
  for (Code c : {Code::UnknownProject, Code::AccountNotFound, Code::NameNotAvailable, Code::ItemNotFound,
                 Code::CurrencyNotAccepted, Code::PriceMismatch, Code::AlreadyOwned, Code::InsufficientFunds,
                 Code::BalanceLimit, Code::GrantRefused, Code::AlreadyClaimed}) {
    EXPECT_EQ(httpStatus(c), 409) << errorCodeName(c);
  }
}

}  // namespace
}  // namespace skirmish::test
