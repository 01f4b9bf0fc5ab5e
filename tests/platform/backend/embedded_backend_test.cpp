#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

using namespace std::chrono_literals;

class EmbeddedBackendTest : public ::testing::Test {
 protected:
  std::unique_ptr<EmbeddedBackend> open(World& w) {
    auto b = EmbeddedBackend::open(w, {.storeFile = dir.path() / "backend.sqlite"});
    EXPECT_TRUE(b.ok()) << b.error();
    return b ? std::move(b).value() : nullptr;
  }

  // Calls and steps frames until the reply (or error) arrives; returns it.
  template <class Request>
  BackendResult<typename Request::Reply> await(const Request& request) {
    std::optional<BackendResult<typename Request::Reply>> result;
    backend->call(
        request, [&](const auto& reply) { result.emplace(reply); }, [&](const BackendError& e) { result.emplace(e); });
    for (int i = 0; i < 3 && !result; ++i) world.step();
    EXPECT_TRUE(result.has_value());
    return result ? *result
                  : BackendResult<typename Request::Reply>(backendError(BackendErrorCode::Unavailable, "no reply"));
  }

  void signUp() { ASSERT_TRUE(await(SignInWithDeviceIdRequest{kProject, world.deviceId(), true}).ok()); }

  TempDir dir;
  World world;
  std::unique_ptr<EmbeddedBackend> backend = open(world);
};

TEST_F(EmbeddedBackendTest, ResultsArriveAtTheStartOfTheNextFrameInCallOrder) {
  std::vector<std::string> events;
  std::vector<std::int64_t> frames;
  auto record = [&](std::string what) {
    events.push_back(std::move(what));
    frames.push_back(world.time().frameCount);
  };
  backend->call(
      SignInWithDeviceIdRequest{kProject, world.deviceId(), false}, [&](const auto&) { record("in"); },
      [&](const BackendError& e) { record(e.message + " / " + e.report()); });
  backend->call(SignInWithDeviceIdRequest{kProject, world.deviceId(), true},
                [&](const SignInReply& r) {
                  record(r.newlyCreated ? "created" : "found");
                  // A call made while results are delivered is answered in the frame after.
                  backend->call(
                      UpdateDisplayNameRequest{"Alice"}, [&](const auto&) { record("named"); },
                      [&](const BackendError& e) { record(e.report()); });
                },
                {});
  EXPECT_TRUE(events.empty());  // never inside the call

  world.step();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "User not found / SignInWithDeviceId: AccountNotFound: User not found");
  EXPECT_EQ(events[1], "created");
  EXPECT_TRUE(backend->signedIn());
  world.step();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2], "named");
  EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 1, 2}));

  auto profile = await(GetPlayerProfileRequest{});
  ASSERT_TRUE(profile.ok());
  EXPECT_EQ(profile->displayName, "Alice");
  EXPECT_EQ(profile->accountId, backend->accountId());

  backend->signOut();
  auto refused = await(GetInventoryRequest{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, BackendErrorCode::NotSignedIn);
}

TEST_F(EmbeddedBackendTest, TheCoreRunsOnTheWorldsVirtualClock) {
  signUp();
  // The wire form keeps milliseconds.
  const UtcTime before = std::chrono::floor<std::chrono::milliseconds>(world.utcNow());
  auto time = await(GetServerTimeRequest{});
  ASSERT_TRUE(time.ok());
  EXPECT_LE(time->time, world.utcNow());
  EXPECT_GE(time->time, before);

  // Two matches 5 minutes of world time apart are both paid, though the run takes far less.
  ASSERT_TRUE(await(AddCurrencyRequest{"CO", 200, GrantReason::Match, "match-1"}).ok());
  auto tooSoon = await(AddCurrencyRequest{"CO", 200, GrantReason::Match, "match-2"});
  ASSERT_FALSE(tooSoon.ok());
  EXPECT_EQ(tooSoon.error().code, BackendErrorCode::RateLimited);
  world.runFor(300.0);
  auto second = await(AddCurrencyRequest{"CO", 200, GrantReason::Match, "match-2"});
  ASSERT_TRUE(second.ok()) << second.error().report();
  EXPECT_EQ(second->balance, 400);
  EXPECT_GE(await(GetServerTimeRequest{})->time, before + 300s);
}

TEST_F(EmbeddedBackendTest, PendingResultsOfAClientThatWentAreDropped) {
  bool called = false;
  backend->call(
      SignInWithDeviceIdRequest{kProject, "dev", true}, [&](const auto&) { called = true; },
      [&](const auto&) { called = true; });
  backend.reset();
  world.step();
  EXPECT_FALSE(called);
}

TEST_F(EmbeddedBackendTest, TheWorldHoldsItAsItsBackendSystem) {
  BackendClient& added = world.addSystem<BackendClient>(std::move(backend));
  EXPECT_EQ(world.system<BackendClient>(), &added);
  EXPECT_TRUE(added.checkHealth().ok());
}

TEST(EmbeddedBackendStore, DefaultsToTheUserDataFolderOrTheProfileFolder) {
  TempDir dir;
  const char* previous = std::getenv("SKIRMISH_DATA");
  const std::string saved = previous ? previous : "";
  setenv("SKIRMISH_DATA", dir.path().c_str(), 1);
  EXPECT_EQ(EmbeddedBackend::defaultStoreFile(""), dir.path() / "backend.sqlite");
  EXPECT_EQ(EmbeddedBackend::defaultStoreFile("second"), dir.path() / "second" / "backend.sqlite");
  {
    World world;
    auto backend = EmbeddedBackend::open(world, {.profile = "second"});
    ASSERT_TRUE(backend.ok()) << backend.error();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "second" / "backend.sqlite"));
  }
  if (previous)
    setenv("SKIRMISH_DATA", saved.c_str(), 1);
  else
    unsetenv("SKIRMISH_DATA");
}

// A headless run plays minutes in seconds; the next run on the same store starts at the
// real now, in the past of what the first one recorded.
TEST(EmbeddedBackendClock, ALaterRunContinuesFromTheStoresLatestRecord) {
  TempDir dir;
  const BackendTime start = testStart();
  auto client = [&](BackendTime at) {
    WorldOptions o;
    o.clock = std::make_unique<VirtualClock>(at);
    return std::make_unique<World>(std::move(o));
  };
  auto await = [](World& w, BackendClient& b, const auto& request) {
    std::optional<BackendResult<typename std::decay_t<decltype(request)>::Reply>> result;
    b.call(
        request, [&](const auto& r) { result.emplace(r); }, [&](const BackendError& e) { result.emplace(e); });
    for (int i = 0; i < 3 && !result; ++i) w.step();
    return result.value();
  };
  auto matchCoins = [](std::string token) { return AddCurrencyRequest{"CO", 100, GrantReason::Match, token}; };

  auto first = client(start);
  auto a = EmbeddedBackend::open(*first, {.storeFile = dir.path() / "backend.sqlite"}).value();
  ASSERT_TRUE(await(*first, *a, SignInWithDeviceIdRequest{kProject, "device-1", true}).ok());
  first->runFor(600.0);
  ASSERT_TRUE(await(*first, *a, matchCoins("match-1")).ok());
  const BackendTime granted = await(*first, *a, GetServerTimeRequest{}).value().time;

  auto second = client(start + 5s);
  auto b = EmbeddedBackend::open(*second, {.storeFile = dir.path() / "backend.sqlite"}).value();
  ASSERT_TRUE(await(*second, *b, SignInWithDeviceIdRequest{kProject, "device-1", false}).ok());
  EXPECT_GE(await(*second, *b, GetServerTimeRequest{}).value().time, granted);
  second->runFor(31.0);
  auto paid = await(*second, *b, matchCoins("match-2"));
  ASSERT_TRUE(paid.ok()) << paid.error().report();
  EXPECT_EQ(paid->balance, 200);
}

}  // namespace
}  // namespace skirmish::test
