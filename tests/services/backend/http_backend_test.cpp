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
  template <class Request>
  BackendResult<typename Request::Reply> await(const Request& r) {
    return awaitCall(world, *backend, r);
  }

  TempDir dir;
  TestStore testStore{dir.path()};
  ServerProcess server{testStore};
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
  const auto store = openStore(testStore);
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
  std::unique_ptr<BackendStore> store = openStore(testStore);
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

TEST_F(HttpBackendTest, TheProbeDownloadsTheServersHealthCheck) {
  WebAccess web(world, WebSettings{.probeAddress = backend->healthAddress()});
  std::optional<DownloadResult> result;
  web.probe([&](const DownloadResult& r) { result = r; });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!result && std::chrono::steady_clock::now() < deadline) {
    world.step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->ok()) << result->error;
  EXPECT_EQ(result->body, "ok\n");
  EXPECT_TRUE(backend->checkHealth().ok());
}

TEST_F(HttpBackendTest, AddressesOtherThanPlainHttpOrHttpsAreRefused) {
  for (const std::string url : {"ftp://127.0.0.1:1", "http://", "http://user:pw@127.0.0.1:1", "127.0.0.1:8480",
                                "http://127.0.0.1:1/a b", "http://127.0.0.1:1/?q"}) {
    EXPECT_FALSE(HttpBackend::open(world, {.url = url}).ok()) << url;
  }
  auto prefixed = HttpBackend::open(world, {.url = "https://backend.test:8443/game/"});
  ASSERT_TRUE(prefixed.ok());
  EXPECT_EQ(prefixed.value()->healthAddress(), "https://backend.test:8443/game/health");
}

// A socket that listens but never answers: connections queue, requests wait.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), size), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class UnreachableBackendTest : public ::testing::Test {
 protected:
  // The error of one sign-in through `url`, and how long it took.
  std::pair<BackendError, std::chrono::duration<double>> signInThrough(const std::string& url, double timeout,
                                                                       const std::string& caFile = {}) {
    auto client = openClient(world, {.url = url, .caFile = caFile, .timeoutSeconds = timeout});
    const auto start = std::chrono::steady_clock::now();
    auto r = awaitCall(world, *client, SignInWithDeviceIdRequest{kProject, "device-a", true});
    EXPECT_FALSE(r.ok());
    return {r.ok() ? BackendError{} : r.error(), std::chrono::steady_clock::now() - start};
  }
  World world;
};

TEST_F(UnreachableBackendTest, ADownOrSilentServerIsUnavailableWithinTheTimeOut) {
  std::string downUrl;
  {
    SilentListener gone;  // a free port, closed again
    downUrl = gone.url();
  }
  const auto [refused, refusedTook] = signInThrough(downUrl, 5.0);
  EXPECT_EQ(refused.code, BackendErrorCode::Unavailable) << refused.report();
  EXPECT_EQ(refused.operation, "SignInWithDeviceId");
  EXPECT_LT(refusedTook.count(), 5.0);

  SilentListener silent;
  const auto [timedOut, took] = signInThrough(silent.url(), 0.5);
  EXPECT_EQ(timedOut.code, BackendErrorCode::Unavailable) << timedOut.report();
  EXPECT_GE(took.count(), 0.4);
  EXPECT_LT(took.count(), 5.0);
}

TEST_F(UnreachableBackendTest, AnAnswerThatDoesNotDecodeIsUnavailable) {
  httplib::Server fake;
  fake.Post("/v1/SignInWithDeviceId", [](const httplib::Request& req, httplib::Response& res) {
    const bool garbled = req.body.find("garbled") != std::string::npos;
    res.status = garbled ? 200 : 502;
    res.set_content(garbled ? "{\"SessionTicket\": " : "<html>bad gateway</html>", "text/html");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { fake.listen_after_bind(); });
  auto client = openClient(world, {.url = "http://127.0.0.1:" + std::to_string(port)});
  for (const std::string id : {"garbled", "gateway"}) {
    auto r = awaitCall(world, *client, SignInWithDeviceIdRequest{kProject, id, true});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, BackendErrorCode::Unavailable) << r.error().report();
  }
  client.reset();  // closes its kept-alive connection, so the fake stops at once
  fake.stop();
  serving.join();
}

TEST_F(UnreachableBackendTest, AClientThatGoesMidCallStopsAtOnceAndDropsTheResult) {
  SilentListener silent;
  bool called = false;
  const auto start = std::chrono::steady_clock::now();
  {
    auto client = openClient(world, {.url = silent.url(), .timeoutSeconds = 30});
    client->call(
        GetServerTimeRequest{}, [&](const auto&) { called = true; }, [&](const auto&) { called = true; });
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  for (int i = 0; i < 3; ++i) world.step();
  EXPECT_FALSE(called);
}

// A server certificate made for this run: for 127.0.0.1, signed by itself.
class TlsBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto [status, log] = ServerProcess::runToExit(
        dir.path(),
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key().string(), "-out", cert().string()});
    ASSERT_EQ(status, 0) << log;
  }
  std::filesystem::path cert() const { return dir.path() / "cert.pem"; }
  std::filesystem::path key() const { return dir.path() / "key.pem"; }

  TempDir dir;
  World world;
};

TEST_F(TlsBackendTest, ATlsServerIsReachedOverHttpsAndItsCertificateIsChecked) {
  const TestStore store(dir.path());
  ServerProcess server(store, {"--tls-cert", cert().string(), "--tls-key", key().string()});
  ASSERT_TRUE(server.url().starts_with("https://127.0.0.1:")) << server.url();
  auto trusting = openClient(world, {.url = server.url(), .caFile = cert().string()});
  const auto signedIn = awaitCall(world, *trusting, SignInWithDeviceIdRequest{kProject, "device-a", true});
  ASSERT_TRUE(signedIn.ok()) << signedIn.error().report();
  EXPECT_TRUE(awaitCall(world, *trusting, GetInventoryRequest{}).ok());

  // Without the certificate's CA the client refuses the server; plain HTTP is not served.
  auto doubting = openClient(world, {.url = server.url()});
  auto refused = awaitCall(world, *doubting, SignInWithDeviceIdRequest{kProject, "device-a", false});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, BackendErrorCode::Unavailable);
  auto plain = openClient(world, {.url = "http://127.0.0.1:" + std::to_string(server.port()), .timeoutSeconds = 2});
  auto unread = awaitCall(world, *plain, SignInWithDeviceIdRequest{kProject, "device-a", false});
  ASSERT_FALSE(unread.ok());
  EXPECT_EQ(unread.error().code, BackendErrorCode::Unavailable);
}

TEST_F(TlsBackendTest, AMissingOrUnreadableCertificateStopsTheServerWithAMessage) {
  const auto [status, log] =
      ServerProcess::runToExit(dir.path(), {SKIRMISH_BACKEND_BIN, "--store", (dir.path() / "s.sqlite").string(),
                                            "--port", "0", "--tls-cert", key().string(), "--tls-key", cert().string()});
  EXPECT_NE(status, 0);
  EXPECT_NE(log.find("cannot load the TLS certificate"), std::string::npos) << log;
}

}  // namespace
}  // namespace skirmish::test
