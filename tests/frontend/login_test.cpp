/*
 * Drives the login flow from launch to the home scene and checks where the account comes from: a
 * search over the backend projects, a stored project, or the name entry that makes a new one. A
 * test seeds accounts through `core` or `desk()`, sets up the stored preferences, and only then
 * launches a world. It reads the outcome from the game state behind `gm()`, from the preferences,
 * and from the backend through `player()` and `hasPlayer()`. Worlds made in one test share the
 * backend and the preference file, which is how a second launch finds what the first one stored.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/frontend/frontend_fixture.h"

namespace skirmish::test {
namespace {

// Holds the same five keys a new account is given, so signing in with it needs no repair.
// `misc_last` is present but empty, which is not the same as missing. `day_last` 0 matches no date
// used here, so a daily reward is still due.
const std::map<std::string, std::string> kFullPlayerData{
    {"character_use", "4"}, {"day_last", "0"}, {"match_list", "1-2-3-4-5"}, {"helmet_last", "cap"}, {"misc_last", ""},
};

// Adds account seeding to the frontend fixture, so a test can decide which project already knows
// the player and by which kind of identity.
class LoginTest : public FrontendTest {
 protected:
  // An account of `project` signed in by `identity`, with a name and player data.
  std::string makeAccount(const std::string& project, const std::string& identity, const std::string& name,
                          const std::map<std::string, std::string>& data, bool customId = false) {
    // The identity is new to the project, so this sign-in has to make the account. The kind of
    // identity matters later: the login records NEWMETHODLOGIN when its search ends without a
    // match, but not when a custom id finds the account.
    auto made = customId ? core->call("", SignInWithCustomIdRequest{project, identity, true})
                         : core->call("", SignInWithDeviceIdRequest{project, identity, true});
    // The ASSERT macros return void and cannot be used in a function that returns a value, so the
    // checks here are EXPECTs.
    EXPECT_TRUE(made.ok());
    // The ticket from the sign-in identifies the account for both updates. The name and the player
    // data are stored by separate calls, and both have to succeed before a launch can read a
    // complete player.
    EXPECT_TRUE(core->call(made->sessionTicket, UpdateDisplayNameRequest{name}).ok());
    EXPECT_TRUE(core->call(made->sessionTicket, UpdatePlayerDataRequest{data}).ok());
    return made->accountId;
  }
};

TEST_F(LoginTest, AFreshInstallFindsAnOldAccountByItsCustomIdAndSignsInThereNextTime) {
  // The account lives in the oldest project and is tied to a custom id (the last argument), so the
  // first launch has to search for it.
  const std::string account = makeAccount("skirmish-old", "device-old", "Veteran", kFullPlayerData, true);
  // Both passes expect the same result by different routes: the first searches, the second starts
  // from the preferences the first one left behind.
  for (int launchNo = 0; launchNo < 2; ++launchNo) {
    SCOPED_TRACE(launchNo);
    auto world = makeWorld(at("2024-03-10T12:00:00.000Z"));
    // Set on the first pass only. The second launch must read USERID from the stored preferences,
    // so a login that failed to keep it would end in the name entry.
    if (launchNo == 0) world->prefs().setString("USERID", "device-old");
    launch(*world);
    ASSERT_EQ(world->sceneIndex(), kHomeScene);
    const RunState::User& user = gm(*world).user;
    EXPECT_EQ(user.userID, account);
    EXPECT_EQ(user.username, "Veteran");
    EXPECT_EQ(user.character_use, 4);
    EXPECT_EQ(user.matchs, (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(user.helmet, "cap");
    // The project that held the account is remembered, and a later launch asks that one instead of
    // searching again.
    EXPECT_EQ(world->prefs().getString("TITLEKEY"), "skirmish-old");
    EXPECT_FALSE(world->prefs().hasKey("NEWMETHODLOGIN"));  // the custom id found it
  }
}

// The date decides how many projects are searched: index 2 is the last of three in 2024, index 1
// the last of two in July 2021. When the search fails, the current index has reached the maximum,
// and the new account is made in that project.
TEST_F(LoginTest, WithNoAccountAnywhereTheSearchEndsInTheNameEntryAndTheAccountGoesToTheLastProjectSearched) {
  struct Case {
    const char* date;
    int lastIndex;
    const char* project;
  };
  const Case cases[] = {
      {"2024-03-10T12:00:00.000Z", 2, "skirmish-newest"},
      {"2021-07-15T12:00:00.000Z", 1, "skirmish-new"},  // before September 2021: two projects
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // Both cases use one preference file. Left in place, the TITLEKEY and NEWMETHODLOGIN of the
    // first case would send the second straight to the stored project, and nothing would be
    // searched.
    std::filesystem::remove(dir.path() / "prefs.json");
    auto world = makeWorld(at(c.date));
    launch(*world);
    ASSERT_TRUE(ui::shown(*world, "LoginPanel"));
    const LoginManager& login = *LoginManager::instan(*world);
    EXPECT_EQ(login.currentProjectIndex, c.lastIndex);
    EXPECT_EQ(login.maxProjectIndex, c.lastIndex);
    EXPECT_TRUE(gm(*world).fistTime);
    EXPECT_EQ(world->prefs().getInt("NEWMETHODLOGIN"), 1);

    // Gives "Ana2" and then "Ana1". The backend is kept between the cases, so a shared name would
    // already exist in skirmish-newest when the second case checks that only skirmish-new has the
    // player.
    const std::string name = std::string("Ana") + std::to_string(c.lastIndex);
    enterName(*world, name);
    ASSERT_TRUE(world->runUntil([&] { return gm(*world).logined && !ui::shown(*world, "LoginPanel"); }, 10.0))
        << "the name entry of a new player hides once the account is read";
    ASSERT_TRUE(reachedHome(*world));
    EXPECT_TRUE(hasPlayer(c.project, name));
    // The search asked the other projects too, and asking must not leave a player of this name
    // behind in them.
    for (const char* other : {"skirmish-old", "skirmish-new", "skirmish-newest"}) {
      if (std::string(other) != c.project) {
        EXPECT_FALSE(hasPlayer(other, name)) << other;
      }
    }
    // The whole map is compared, so a key that is missing or one too many fails as well. Five zero
    // counters are stored as "0-0-0-0-0", and the empty strings are stored rather than left out.
    EXPECT_EQ(player(c.project, name).playerData, (std::map<std::string, std::string>{{"character_use", "0"},
                                                                                      {"day_last", "0"},
                                                                                      {"helmet_last", ""},
                                                                                      {"match_list", "0-0-0-0-0"},
                                                                                      {"misc_last", ""}}));
    EXPECT_EQ(world->prefs().getString("TITLEKEY"), c.project);
    EXPECT_EQ(gm(*world).user.username, name);
  }
}

// The index counts within the list being searched, not among the projects that exist: skirmish-new
// has index 1 in a full search but index 0 here, where it is the only entry. Device-2 has an
// account in skirmish-newest, so a wider search would reach the home scene instead of the name
// entry.
TEST_F(LoginTest, AStoredProjectAndSignInMethodGoStraightToTheNameEntry) {
  // An account elsewhere is not looked for: the stored project is the only one asked.
  makeAccount("skirmish-newest", "device-2", "Elsewhere", kFullPlayerData);
  auto world = makeWorld(testStart());
  world->prefs().setString("USERID", "device-2");
  world->prefs().setString("TITLEKEY", "skirmish-new");
  world->prefs().setInt("NEWMETHODLOGIN", 1);
  launch(*world);
  ASSERT_TRUE(ui::shown(*world, "LoginPanel"));
  const LoginManager& login = *LoginManager::instan(*world);
  EXPECT_EQ(login.maxProjectIndex, 0);
  EXPECT_EQ(login.currentProjectIndex, 0);
  EXPECT_EQ(login.project(), "skirmish-new");
}

// Refusals at both ends of the length range and for names in use, followed by a name that passes.
// The minimum is three: "ab" is refused and "Abc" accepted. A bot's name gets the same message as
// a player's.
TEST_F(LoginTest, TheNameEntryRefusesShortBotAndTakenNames) {
  // The name has to be taken in the project where this login will make its account, as the backend
  // is what refuses it.
  ASSERT_TRUE(desk().createPlayer("skirmish-newest", "someone-else", "Taken", kFullPlayerData).ok());
  auto world = makeWorld(testStart());
  launch(*world);
  ASSERT_TRUE(ui::shown(*world, "LoginPanel"));
  struct Case {
    std::string name;
    const char* says;
  };
  // In this order: the taken name creates the account, after which names go to the backend.
  const Case cases[] = {
      {"ab", "The name must longer 2 characters"},
      {"\xC3\xA9\xC3\xA9", "The name must longer 2 characters"},  // "éé": 2 UTF-16 units, 4 bytes
      // 16 characters as the field counts them, 17 UTF-16 units
      {"aaaaaaaaaaaaaaa\xF0\x9F\x98\x80", "The name must be at most 16 characters"},
      {gm(*world).names.front(), "Name is exis"},
      {"Taken", "Name is exis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterName(*world, c.name);
    // Leaves time for the backend's answer, since "Taken" can only be refused after a round trip.
    // The local refusals go through the same wait.
    world->runFor(1.0);
    EXPECT_EQ(ui::text(*world, "TxtNotifical"), c.says);
    EXPECT_FALSE(ui::shown(*world, "LoginHidePanel"));
    EXPECT_TRUE(ui::shown(*world, "LoginPanel"));
    EXPECT_EQ(world->sceneIndex(), kLoginScene);
  }
  // The account already exists from the attempt with "Taken". This entry only has to give it a
  // name, and the player found under "Abc" must be the one signed in.
  enterName(*world, "Abc");
  ASSERT_TRUE(reachedHome(*world));
  EXPECT_EQ(player("skirmish-newest", "Abc").account.accountId, gm(*world).user.userID);
}

// The account lacks `match_list`, `helmet_last` and `misc_last`. Loading must write the missing
// keys back to the backend, not just assume them locally, and must leave the stored
// `character_use` of 2 alone.
TEST_F(LoginTest, AnAccountWithoutMatchListIsRepairedAndLoadsWithZeroCounters) {
  const std::string account =
      makeAccount("skirmish-newest", "device-3", "Repaired", {{"character_use", "2"}, {"day_last", "0"}});
  auto world = makeWorld(testStart());
  world->prefs().setString("USERID", "device-3");
  launch(*world);
  ASSERT_EQ(world->sceneIndex(), kHomeScene);
  EXPECT_EQ(gm(*world).user.matchs, (std::array<int, 5>{}));
  EXPECT_EQ(gm(*world).user.character_use, 2);
  // The lookup is by account id here, while other tests look players up by display name.
  const auto data = player("skirmish-newest", account).playerData;
  EXPECT_EQ(data.at("match_list"), "0-0-0-0-0");
  EXPECT_EQ(data.at("helmet_last"), "");
}

// 2024 is a leap year: 31 + 29 + 10 = 70, and in 2025 31 + 28 + 11 = 70. On the first date the
// stored 0 differs from 70, so 10 diamonds are granted and 70 is stored. On the second date 70
// equals 70, so nothing is added and the balance stays at 10.
TEST_F(LoginTest, TheDailyRewardComparesTheDayOfTheYearAlone) {
  makeAccount("skirmish-newest", "device-4", "Daily", kFullPlayerData);
  // 2024-03-10 and 2025-03-11 are both day 70.
  for (const char* date : {"2024-03-10T12:00:00.000Z", "2025-03-11T12:00:00.000Z"}) {
    SCOPED_TRACE(date);
    auto world = makeWorld(at(date));
    world->prefs().setString("USERID", "device-4");
    launch(*world);
    ASSERT_EQ(world->sceneIndex(), kHomeScene);
    world->runFor(6.0);  // past the grants' guard
    gm(*world).checkDailyReward();
    world->runFor(1.0);
    EXPECT_EQ(gm(*world).user.diamond, 10);  // granted on the first date only
    EXPECT_EQ(gm(*world).user.day_last, 70);
  }
}

// A web server on loopback whose answer the test holds back: unanswered requests wait
// past the probe's time-out.
class HeldBackServer {
 public:
  HeldBackServer() {
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      // Waits at most 150 × 10 ms = 1.5 s, three times the 0.5 s time-out used below. Polling the
      // flag in short steps lets a waiting request finish soon after `answering` is set.
      for (int i = 0; i < 150 && !answering; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("ok", "text/plain");
    });
    // Any free port will do, so parallel runs do not collide. Binding happens before the thread
    // starts, which means `port_` is known by the time `url()` is called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // `listen_after_bind` blocks until the server is stopped, so it needs a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters. Setting the flag first releases a handler that is still waiting, `stop`
  // then ends the listening, and the join must come last: destroying a `std::thread` that is still
  // joinable terminates the program.
  ~HeldBackServer() {
    answering = true;
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Written by the test's thread and read by the server's handler threads, hence atomic.
  std::atomic<bool> answering{false};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Steps frames while real time passes, until the condition holds or 5 s went by.
bool stepInRealTime(World& world, const std::function<bool()>& done) {
  // The probe goes over a real socket, so its answer or time-out needs wall-clock time. Frames
  // stepped back to back could use up their simulated seconds before it arrives.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < until) {
    world.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Returns the condition rather than whether time ran out, so the caller can assert on it
  // directly.
  return done();
}

TEST_F(LoginTest, AProbeThatGetsNoAnswerShowsTheNoInternetPanelAndTheRetrySignsIn) {
  makeAccount("skirmish-newest", "device-5", "Patient", kFullPlayerData);
  HeldBackServer server;
  // The time-out is shorter than the server's hold, so the first probe is certain to fail. The
  // server is declared before the world and therefore outlives it.
  auto world = makeWorld(testStart(), WebSettings{.probeAddress = server.url(), .timeoutSeconds = 0.5});
  world->prefs().setString("USERID", "device-5");
  ASSERT_TRUE(world->loadSceneNow(kLoginScene).ok());
  ASSERT_TRUE(stepInRealTime(*world, [&] { return ui::shown(*world, "NoInternetPanel"); }));
  // No sign-in has happened yet: the probe comes first, and without its answer the login goes no
  // further.
  EXPECT_TRUE(gm(*world).user.userID.empty());

  // Must be set before the retry is pressed, or the new probe would be held back as well.
  server.answering = true;
  ASSERT_TRUE(ui::press(*world, "BtnRetry"));
  EXPECT_FALSE(ui::shown(*world, "NoInternetPanel"));
  ASSERT_TRUE(stepInRealTime(*world, [&] { return world->sceneIndex() == kHomeScene; }));
  EXPECT_EQ(gm(*world).user.username, "Patient");
}

// The link drops the answers to GetCatalogue only, so the sign-in completes and the login then
// waits for the catalogue until its limit. The retry must ask for the catalogue again without
// signing in again.
TEST_F(LoginTest, ACatalogueThatNeverArrivesShowsTheNoInternetPanelAndTheRetryAsksAgain) {
  makeAccount("skirmish-newest", "device-6", "Waiting", kFullPlayerData);
  auto world = makeWorld(testStart(), {}, {}, true);
  world->prefs().setString("USERID", "device-6");
  flakyLink().unanswered = {"GetCatalogue"};
  ASSERT_TRUE(world->loadSceneNow(kLoginScene).ok());
  ASSERT_TRUE(world->runUntil([&] { return ui::shown(*world, "NoInternetPanel"); }, 20.0));
  EXPECT_GE(world->time().unscaledTime, LoginManager::kCatalogueWaitSeconds);
  EXPECT_EQ(gm(*world).user.username, "Waiting");  // signed in; only the catalogue is missing

  flakyLink().unanswered.clear();
  ASSERT_TRUE(ui::press(*world, "BtnRetry"));
  ASSERT_TRUE(reachedHome(*world));
  // One request before the panel and one from the retry. The sign-in count below stays at what the
  // search alone needed.
  EXPECT_EQ(flakyLink().sent("GetCatalogue"), 2);
  EXPECT_EQ(flakyLink().sent("SignInWithDeviceId"), 2);  // projects 1 and 2, once each
  EXPECT_FALSE(gm(*world).allItems.empty());
}

// Signs a fresh profile in with the widgets alone and back in on a second launch.
TEST_F(LoginTest, AFreshProfileSignsInThroughTheWidgetsAndASecondLaunchFindsTheSameAccount) {
  // 12 differs from the 10 diamonds granted in the daily reward test, so seeing 12 proves the
  // value came from the backend.
  ASSERT_TRUE(desk().setTitleValue("skirmish-newest", "diamonds_daily", "12").ok());
  // Kept outside the block, as the first world has to be gone before the second one is launched.
  std::string account;
  {
    auto world = makeWorld(testStart());
    launch(*world);
    ASSERT_TRUE(ui::shown(*world, "LoginPanel"));
    enterName(*world, "Ana");
    ASSERT_TRUE(reachedHome(*world));
    RunState& state = gm(*world);
    account = state.user.userID;
    EXPECT_EQ(state.diamondDaily, 12);                                       // the backend's configuration
    EXPECT_EQ(state.allItems, desk().catalogue("skirmish-newest").value());  // the catalogue, sorted
    EXPECT_EQ(state.user.coin, 0);

    EconomyNotices notices;
    listenToEconomy(*world, notices);
    // Two calls must give one reward. The six seconds between them pass the grants' guard, and the
    // single notice and the balance of 12 show that nothing was granted twice.
    state.checkDailyReward();
    world->runFor(6.0);
    state.checkDailyReward();
    world->runFor(1.0);
    EXPECT_EQ(state.user.diamond, 12);
    EXPECT_EQ(notices.completions, (std::vector<std::string>{"Daily reward 12 diamonds / 3"}));

    // The grant is made on the backend, behind the game's back. The local balance knows of it only
    // after `GetUserInventory` has been answered. The purchase then leaves 1000 - 300 - 500 = 200
    // coins.
    ASSERT_TRUE(desk().grant("skirmish-newest", {account, "CO", 1000, "test", "tests"}).ok());
    state.GetUserInventory();
    world->runFor(0.1);
    state.PurchaseItemToUser({"0_dance", "1_dance"}, {300, 500}, "CO");
    world->runFor(0.5);
    EXPECT_EQ(state.user.coin, 200);
    EXPECT_EQ(state.user.userItems.size(), 2u);
  }
  // One hour later is still day 70, so this launch must bring no second daily reward and the
  // diamonds stay at 12.
  auto world = makeWorld(testStart() + std::chrono::hours(1));
  launch(*world);
  ASSERT_EQ(world->sceneIndex(), kHomeScene);
  world->runFor(0.5);
  const RunState::User& user = gm(*world).user;
  EXPECT_EQ(user.userID, account);
  EXPECT_EQ(user.username, "Ana");
  EXPECT_EQ(user.coin, 200);
  EXPECT_EQ(user.diamond, 12);
  ASSERT_EQ(user.userItems.size(), 2u);
  EXPECT_EQ(user.userItems[0].itemId, "0_dance");
  EXPECT_EQ(user.userItems[1].itemId, "1_dance");
  EXPECT_EQ(user.day_last, 70);
}

}  // namespace
}  // namespace skirmish::test
