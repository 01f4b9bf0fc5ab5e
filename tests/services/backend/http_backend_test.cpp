// The HTTP client against the server: what a game client sees.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/backend/http_backend.h"
#include "platform/backend/json_dispatch.h"
#include "platform/web.h"
#include "tests/platform/backend/refusal_cases.h"
#include "tests/services/backend/server_process.h"

namespace skirmish::test {
namespace {

using Code = BackendErrorCode;

std::unique_ptr<HttpBackend> openClient(World& world, HttpBackendOptions options) {
  auto b = HttpBackend::open(world, std::move(options));
  EXPECT_TRUE(b.ok()) << b.error();
  return b ? std::move(b).value() : nullptr;
}

class HttpBackendTest : public ::testing::Test {
 protected:
  std::filesystem::path storeFile() const { return dir.path() / "backend.sqlite"; }

  template <class Request>
  BackendResult<typename Request::Reply> await(const Request& r) {
    return awaitCall(world, *backend, r);
  }

  TempDir dir;
  ServerProcess server{storeFile()};
  World world;
  std::unique_ptr<HttpBackend> backend = openClient(world, {.url = server.url()});
};

TEST_F(HttpBackendTest, EveryOperationAnswersOnTheWorldsThreadInCallOrder) {
  const auto signedIn = await(SignInWithDeviceIdRequest{kProject, "device-a", true});
  ASSERT_TRUE(signedIn.ok()) << signedIn.error().report();
  EXPECT_EQ(backend->accountId(), signedIn->accountId);

  std::vector<std::string> answered;
  const auto thread = std::this_thread::get_id();
  auto expectOk = [&](std::string_view op) {
    return [&, op](const auto&) {
      EXPECT_EQ(std::this_thread::get_id(), thread);
      answered.emplace_back(op);
    };
  };
  auto failed = [&](const BackendError& e) { answered.push_back(e.report()); };
  std::vector<std::string> called;
  auto send = [&](const auto& request) {
    called.emplace_back(std::decay_t<decltype(request)>::kOperation);
    backend->call(request, expectOk(std::decay_t<decltype(request)>::kOperation), failed);
  };
  send(UpdateDisplayNameRequest{"Alice"});
  send(GetPlayerProfileRequest{});
  send(UpdatePlayerDataRequest{{{"character_use", "3"}}});
  send(GetPlayerDataRequest{});
  send(GetTitleDataRequest{});
  send(GetServerTimeRequest{});
  send(GetCatalogueRequest{});
  send(GetInventoryRequest{});
  send(diamonds(GrantReason::VideoReward, 5));
  send(buy("6_dance", 0, kDiamonds));
  send(matchCoins(100, "match-1"));
  send(SignInWithCustomIdRequest{kProject, "custom-a", true});
  EXPECT_TRUE(answered.empty());  // never inside the call
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (answered.size() < called.size() && std::chrono::steady_clock::now() < deadline) {
    world.step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(answered, called);
  std::vector<std::string> all{std::string(SignInWithDeviceIdRequest::kOperation)};
  all.insert(all.end(), called.begin(), called.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::vector<std::string> table(backendOperations().begin(), backendOperations().end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(all, table);

  // The custom-id sign-in made a second account, whose session the client now holds.
  EXPECT_NE(backend->accountId(), signedIn->accountId);
  const auto store = openStore(storeFile());
  const SystemBackendClock clock;
  auto a = BackendOperator(*store, clock).player(kProject, signedIn->accountId);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->account.displayName, "Alice");
  EXPECT_EQ(a->playerData.at("character_use"), "3");
  EXPECT_EQ(a->balances.at("DM"), 5);
  EXPECT_EQ(a->balances.at("CO"), 100);
  ASSERT_EQ(a->inventory.size(), 1u);
  EXPECT_EQ(a->inventory[0].itemId, "6_dance");
}

// Every refusal of the core, through the client and the server, on a fresh server each.
class HttpRefusalTest : public HttpBackendTest, public ::testing::WithParamInterface<Refusal<HttpRefusalTest>> {
 public:
  void SetUp() override {
    ASSERT_FALSE(server.url().empty());
    ASSERT_TRUE(await(SignInWithDeviceIdRequest{kProject, "device-bob", true}).ok());
    ASSERT_TRUE(await(UpdateDisplayNameRequest{"Bob"}).ok());
    alice = await(SignInWithDeviceIdRequest{kProject, "device-alice", true}).value();
    ASSERT_TRUE(await(UpdateDisplayNameRequest{"Alice"}).ok());
    give(alice.accountId, kCoins, 1000);
    give(alice.accountId, kDiamonds, 100);
    must(call(buy("spy_fedora", 650, kCoins)));
    give(alice.accountId, kCoins, 650);
  }
  template <class Request>
  std::optional<BackendError> call(const Request& r) {
    return errorOf(await(r));
  }
  // The client sends only its own session's ticket: another one goes by hand.
  template <class Request>
  std::optional<BackendError> callWith(const std::string& ticket, const Request& r) {
    httplib::Client http(server.url());
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
    auto res = http.Post("/v1/" + std::string(Request::kOperation), headers, toJson(r).dump(), "application/json");
    if (!res) return backendError(Code::Unavailable, httplib::to_string(res.error()));
    if (res->status == 200) return std::nullopt;
    return errorFromJson(Json::parse(res->body, nullptr, false));
  }
  void must(const std::optional<BackendError>& e) { ASSERT_FALSE(e.has_value()) << e->report(); }
  void give(const std::string& accountId, std::string_view currency, std::int64_t amount) {
    giveAsOperator(*store, clock, accountId, currency, amount);
  }
  void advance(std::chrono::seconds) {}  // the server's clock is real
  std::string snapshot() { return storeSnapshot(*store, clock, alice.accountId); }

  SystemBackendClock clock;
  std::unique_ptr<BackendStore> store = openStore(storeFile());
  SignInReply alice;
};

TEST_P(HttpRefusalTest, IsRefusedAndChangesNothing) {
  const auto& c = GetParam();
  if (c.movesClockPastADay) GTEST_SKIP() << "the server's clock is real";
  if (c.setup) c.setup(*this);
  const std::string before = snapshot();
  const auto error = c.act(*this);
  ASSERT_TRUE(error.has_value()) << "the call was accepted";
  EXPECT_EQ(error->code, c.expected) << error->report();
  EXPECT_FALSE(error->message.empty());
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Http, HttpRefusalTest, ::testing::ValuesIn(refusalCases<HttpRefusalTest>()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace skirmish::test
