#include "platform/web.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A local web server, so that no test needs the internet.
class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/hello",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(1s);
      res.set_content("late", "text/plain");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    listener = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
  }
  void TearDown() override {
    server.stop();
    listener.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // Steps frames (and real time) until the result arrives; checks it came on this thread.
  DownloadResult await(const std::function<void(std::function<void(const DownloadResult&)>)>& start) {
    std::optional<DownloadResult> result;
    const auto caller = std::this_thread::get_id();
    start([&](const DownloadResult& r) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      result = r;
    });
    EXPECT_FALSE(result.has_value()) << "delivered inside the call";
    for (const auto until = Clock::now() + 5s; !result && Clock::now() < until;) {
      world.step();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(result.has_value());
    return result.value_or(DownloadResult{0, {}, "no result"});
  }
  DownloadResult get(const std::string& address, double timeout = 0.0) {
    return await([&](auto done) { web.download(address, std::move(done), timeout); });
  }

  httplib::Server server;
  int port = 0;
  std::thread listener;
  World world;
  WebAccess& web = world.addSystem(std::make_unique<WebAccess>(world, WebSettings{.maxBytes = 4096}));
};

TEST_F(WebTest, ADownloadArrivesOnTheWorldsThreadAfterTheCall) {
  const DownloadResult r = get(url("/hello"));
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hi there");
}

TEST_F(WebTest, FailuresComeBackAsResults) {
  struct Case {
    std::string address;
    double timeout;
    const char* says;
  };
  const std::vector<Case> cases{
      {url("/missing"), 0.0, "HTTP status 404"},
      {url("/big"), 0.0, "longer than 4096 bytes"},
      {url("/slow"), 0.2, "timed out after 0.2 s"},
      {"http://127.0.0.1:1/", 0.0, "Connection"},
      {"ftp://127.0.0.1/file", 0.0, "not an http:// or https:// address"},
      {"http://127.0.0.1/a b", 0.0, "spaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = Clock::now();
    const DownloadResult r = get(c.address, c.timeout);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_LT(Clock::now() - started, 900ms);
  }
}

TEST_F(WebTest, TheDefaultProbeAsksTheWorldsBackendWithoutTheNetwork) {
  EXPECT_EQ(web.settings().probeAddress, kBackendHealthAddress);
  DownloadResult none = await([&](auto done) { web.probe(std::move(done)); });
  EXPECT_FALSE(none.ok());
  EXPECT_NE(none.error.find("no backend"), std::string::npos);

  test::TempDir dir;
  auto backend = EmbeddedBackend::open(world, {.storeFile = dir.path() / "backend.sqlite"});
  ASSERT_TRUE(backend.ok()) << backend.error();
  world.addSystem<BackendClient>(std::move(backend).value());
  const DownloadResult probe = await([&](auto done) { web.probe(std::move(done)); });
  EXPECT_TRUE(probe.ok()) << probe.error;
  EXPECT_FALSE(probe.body.empty());  // "connected"
}

TEST_F(WebTest, OpeningAnAddressIsRecordedWhenHeadlessAndOnlyForWebAddresses) {
  EXPECT_TRUE(web.openUrl("https://example.org/donate?from=game").ok());
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://host/\n--new-window",
                          "http://user:secret@host/", "https://", "mailto:a@b.c"}) {
    EXPECT_FALSE(web.openUrl(bad).ok()) << bad;
  }
  EXPECT_EQ(web.openedUrls(), (std::vector<std::string>{"https://example.org/donate?from=game"}));
}

TEST_F(WebTest, AWebAccessThatGoesStopsItsDownloadsAndDropsTheirResults) {
  bool called = false;
  auto standalone = std::make_unique<WebAccess>(world);
  standalone->download(
      url("/slow"), [&](const DownloadResult&) { called = true; }, 5.0);
  std::this_thread::sleep_for(50ms);
  const auto started = Clock::now();
  standalone.reset();
  EXPECT_LT(Clock::now() - started, 900ms);
  world.step();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace skirmish
