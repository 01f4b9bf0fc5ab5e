// The home screen as the client plays it: signed in through the login scene on a kept
// store and preferences file, then the mode buttons, the matching countdown, the panels
// and the balance count-ups, with the whole game's components (the arena loads for real).
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/quick_command.h"
#include "frontend/home_manager.h"
#include "frontend/home_rpc_functions.h"
#include "frontend/lobby_main_panel.h"
#include "frontend/run_state.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/backend/backend_operator.h"
#include "platform/realtime.h"
#include "platform/realtime/simulation.h"
#include "platform/ui.h"
#include "platform/web.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

// Counts the loads of each scene.
class SceneLoads final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "scene loads"; }
  void sceneLoaded(int buildIndex) override { ++loads[buildIndex]; }
  // Keyed by build index. Reading a scene that was never loaded adds a zero entry, so a test can
  // compare its count with 0.
  std::map<int, int> loads;
};

// Steps the world until the condition holds, or gives up after the given seconds of unscaled time.
// The condition is tested before the limit, so one that already holds costs no step, and one met
// by the very step that reaches the limit still counts.
bool runUntil(World& world, const std::function<bool()>& condition, double seconds) {
  const double end = world.time().unscaledTime + seconds;
  while (!condition()) {
    if (world.time().unscaledTime >= end) return false;
    world.step();
  }
  return true;
}

class HomeScreenTest : public ::testing::Test {
 protected:
  // A launch of the client on this test's device and store, signed in and at home.
  std::unique_ptr<World> launch(std::uint64_t seed = 1) {
    WorldOptions o;
    o.name = "client";
    o.seed = seed;
    o.prefs = std::make_unique<FilePrefs>(dir.path() / "prefs.json");
    auto world = makeOfflineWorld(std::move(o), {.storeFile = store()});
    // Added before the login scene loads, so the counter sees that load and those after it.
    loads = &world->addSystem(std::make_unique<SceneLoads>());
    EXPECT_TRUE(world->loadSceneNow(kLoginScene).ok());
    const bool home = runUntil(
        *world,
        [&] {
          // The name is entered again on every check, so the sign-in does not depend on which
          // frame the login scene is ready for it.
          enterName(*world, "Tester");
          return world->sceneIndex() == kHomeScene;
        },
        60.0);
    // An EXPECT because gtest's ASSERT macros need a function returning void; after a failed
    // sign-in the caller still gets its world.
    EXPECT_TRUE(home) << "the sign-in did not reach the home scene";
    world->runFor(1.0);
    return world;
  }
  // Sets a remote configuration value of the accounts' project before the launch.
  void setTitle(std::string_view key, std::string_view value) {
    ManualBackendClock clock(testStart());
    auto core = BackendCore::open({store(), true, seedFolder()}, std::make_shared<ManualBackendClock>(testStart()));
    // A failed ASSERT leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(core.ok()) << core.error();
    ASSERT_TRUE(BackendOperator(core.value()->store(), clock).setTitleValue(kProject, key, value).ok());
  }
  static HomeManager& home(World& world) { return *HomeManager::instan(world); }
  static RunState& gm(World& world) { return *RunState::instan(world); }
  // Opens the mode list only if it is not up yet, then presses the button of the mode. Returns
  // false as soon as a needed press fails.
  static bool pressMode(World& world, int mode) {
    if (!ui::shown(world, "GameModes") && !ui::press(world, "BtnBattle")) return false;
    return ui::press(world, "BtnMode" + std::to_string(mode));
  }
  std::filesystem::path store() const { return dir.path() / "backend.sqlite"; }

  TempDir dir;
  // Points into the world launched last, which owns the counter. It is invalid once that world is
  // reset, until the next launch sets it again.
  SceneLoads* loads = nullptr;
};

// The arena of mode 0 loads once, `least` to `most` seconds from now.
void expectOneArenaLoadAfter(World& world, SceneLoads& loads, double least, double most) {
  // The wait is measured on time().time, whereas the 20-second limit of runUntil runs on
  // unscaledTime.
  const double started = world.time().time;
  bool askedAgain = false;
  ASSERT_TRUE(runUntil(
      world,
      [&] {
        // A second request while the first load runs is ignored.
        if (HomeManager* h = HomeManager::instan(world); h != nullptr && h->loaded && !askedAgain) {
          h->SwitchScene(kHomeScene + 1);
          askedAgain = true;
        }
        return world.sceneIndex() == kHomeScene + 1;
      },
      20.0));
  const double took = world.time().time - started;
  // World time moves in whole steps, so each bound gets 0.05 seconds of slack: an expected wait of
  // exactly 2 passes from 1.95 to 2.05.
  EXPECT_GE(took, least - 0.05);
  EXPECT_LE(took, most + 0.05);
  // Two more seconds give a wrongly accepted second request time to show up in the count.
  world.runFor(2.0);
  EXPECT_EQ(loads.loads[kHomeScene + 1], 1);
}

TEST_F(HomeScreenTest, AQuickBattleLoadsTheArenaOnce5To11SecondsAfterTheModeButton) {
  std::set<int> waits;
  for (std::uint64_t seed : {1, 2, 3}) {
    auto world = launch(seed);
    ASSERT_TRUE(pressMode(*world, 0));
    world->runFor(0.5);  // the connection probe's answer
    ASSERT_TRUE(home(*world).matching);
    EXPECT_TRUE(gm(*world).autoMatching);
    EXPECT_EQ(gm(*world).roomActors, std::vector<int>{1});
    EXPECT_EQ(ui::text(*world, "TxtGameMode"), "Competitive");
    // Read while the home scene is still up, because the check on the next line ends in the arena.
    waits.insert(home(*world).maxTimeMatching);
    expectOneArenaLoadAfter(*world, *loads, 5.0, 11.5);
  }
  // These bound the countdown's maximum, not the time to the load, which comes about a second
  // later: the next test has a maximum of 1 and a wait of 2 seconds.
  for (int w : waits) EXPECT_TRUE(w >= 4 && w <= 10) << w;
}

TEST_F(HomeScreenTest, AStartWithoutAutoMatchingLoadsTheArenaAfterTwoSeconds) {
  auto world = launch();
  gm(*world).autoMatching = false;
  home(*world).StartMatching();
  home(*world).StartMatching();  // ignored while the countdown runs
  // With auto matching off the maximum is a fixed 1, so the load time below has a single expected
  // value instead of a range.
  EXPECT_EQ(home(*world).maxTimeMatching, 1);
  expectOneArenaLoadAfter(*world, *loads, 2.0, 2.0);
}

TEST_F(HomeScreenTest, ACancelTwoSecondsInLoadsNoArenaAndTheNextBattleStartsAsUsual) {
  auto world = launch();
  ASSERT_TRUE(pressMode(*world, 0));
  world->runFor(2.0);
  ASSERT_TRUE(ui::press(*world, "BtnCancelBattle"));
  EXPECT_FALSE(home(*world).matching);
  EXPECT_FALSE(ui::shown(*world, "MatchingPanel"));
  // Fifteen seconds outlast the longest quick-battle wait of 11, so a load that survived the
  // cancel would be counted by now.
  world->runFor(15.0);
  EXPECT_EQ(world->sceneIndex(), kHomeScene);
  EXPECT_EQ(loads->loads[kHomeScene + 1], 0);

  ASSERT_TRUE(pressMode(*world, 0));
  world->runFor(0.5);
  // Zero shows that the second battle counts from the start and does not go on from the two
  // seconds of the cancelled one.
  EXPECT_EQ(home(*world).timeMatching, 0);
  // The lower bound is the shortest wait of 5 seconds less the half second already run.
  expectOneArenaLoadAfter(*world, *loads, 4.5, 11.0);
}

TEST_F(HomeScreenTest, AHeroCardShowsItsHeroWhichTheBattleSavesAsTheLastUsed) {
  auto world = launch();
  ASSERT_TRUE(ui::press(*world, "BtnClasses"));
  ASSERT_TRUE(ui::press(*world, "HeroCard3"));
  EXPECT_FALSE(ui::shown(*world, "ClassesPanel"));
  EXPECT_EQ(home(*world).heroShowIndex, 3);
  EXPECT_EQ(ui::text(*world, "TxtHealth"), "Health: 125");
  world->runFor(0.1);  // the room's answer
  // The default of -1 keeps a missing property from passing for a hero index.
  EXPECT_EQ(propertyInt(world->system<RealtimeClient>()->localPlayer().props, LobbyKeys::PLAYER_HERO, -1), 3);
  ASSERT_TRUE(pressMode(*world, 0));
  world->runFor(0.5);
  EXPECT_EQ(gm(*world).user.character_use, 3);
  // Destroys the first client before the next one opens the same store and preferences, so nothing
  // held in memory can carry the hero over.
  world.reset();
  auto next = launch();
  EXPECT_EQ(home(*next).heroShowIndex, 3);  // read back from the player data
}

TEST_F(HomeScreenTest, TheShopMovesTheTurntableToItsPoseAndBack) {
  auto world = launch();
  // A reference to the live transform, so each later check reads where the turntable stands at
  // that moment, while shopPose is a copy taken before anything moves.
  Transform& turntable = world->find("HeroPos")->transform();
  const Vec3 shopPose = world->find("OpenShopHeroPos")->transform().localPosition();
  ASSERT_TRUE(ui::press(*world, "BtnShop"));
  EXPECT_TRUE(ui::shown(*world, "ShopPanel"));
  world->runFor(3.0);
  EXPECT_LE(glm::length(turntable.localPosition() - shopPose), 0.1f);
  EXPECT_GT(glm::length(turntable.localPosition() - shopPose), 0.0f);  // it stops within 0.1
  ASSERT_TRUE(ui::press(*world, "BtnCloseShop"));
  world->runFor(3.0);
  // The turntable's usual pose is the local origin, so the length of its position is its distance
  // from home.
  EXPECT_LE(glm::length(turntable.localPosition()), 0.1f);
  EXPECT_FALSE(ui::shown(*world, "ShopPanel"));
}

TEST_F(HomeScreenTest, DanceSixStopsTheMusicWhichComesBackWithTheNextDance) {
  auto world = launch();
  const AudioSource* music = world->find("HomeMusic")->getComponent<AudioSource>();
  ASSERT_TRUE(music->isPlaying());
  home(*world).Dance(6);
  EXPECT_FALSE(music->isPlaying());
  home(*world).Dance(2);
  EXPECT_TRUE(music->isPlaying());
  // Stops the music a second time, so that the end of the dance, and not another dance, has to
  // bring it back.
  home(*world).Dance(6);
  home(*world).checkEndDance();  // the dance's end
  EXPECT_TRUE(music->isPlaying());
}

struct PanelCase {
  // "1" turns the promotion panel on and "0" leaves it off.
  const char* showQC;
  // Either "no", which offers no invite, or the link that the invite's button must open.
  const char* inviteLink;
  bool invite;  // the first launch offers the invite
  // Whether the first launch shows the promotion. An invite takes its place, so this is false in
  // the third case although showQC is "1".
  bool promotion;
};

class OneTimePanels : public HomeScreenTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(OneTimePanels, AreOfferedOnceAndTheTauntUntilOwned) {
  const PanelCase c = GetParam();
  // Both values must be in the store before the launch, which is why this test does not launch
  // first.
  setTitle("showQC", c.showQC);
  setTitle("invite_link", c.inviteLink);
  auto world = launch();
  EXPECT_EQ(ui::shown(*world, "InvitePanel"), c.invite);
  EXPECT_EQ(ui::shown(*world, "QCPanel"), c.promotion);
  // The taunt waits behind a one-time panel until it closes.
  EXPECT_EQ(ui::shown(*world, "GiveTauntPanel"), !c.invite && !c.promotion);
  if (c.invite) {
    ASSERT_TRUE(ui::press(*world, "BtnOpenInvite"));
    EXPECT_EQ(world->system<WebAccess>()->openedUrls(), std::vector<std::string>{c.inviteLink});
  }
  if (c.promotion) {
    ASSERT_TRUE(ui::press(*world, "BtnCancelQC"));
  }
  // Holds in each case: the taunt was up from the start, or closing the one-time panel has just
  // let it through.
  EXPECT_TRUE(ui::shown(*world, "GiveTauntPanel"));

  // Back home in the same run: nothing again but the taunt.
  world->loadScene(kHomeScene);
  world->runFor(1.0);
  EXPECT_FALSE(ui::shown(*world, "InvitePanel"));
  EXPECT_FALSE(ui::shown(*world, "QCPanel"));
  EXPECT_TRUE(ui::shown(*world, "GiveTauntPanel"));

  // The next launch on this device: an opened invite is never offered again.
  world.reset();
  auto next = launch();
  EXPECT_FALSE(ui::shown(*next, "InvitePanel"));
  // The promotion is offered once per run, not once per device. The second case cancelled it in
  // the first launch and sees it again; the third got the invite then and gets the promotion now.
  EXPECT_EQ(ui::shown(*next, "QCPanel"), std::string_view(c.showQC) == "1");
}

// The cases are neither panel, the promotion alone, and an invite that wins over a promotion that
// is also turned on.
INSTANTIATE_TEST_SUITE_P(Title, OneTimePanels,
                         ::testing::Values(PanelCase{"0", "no", false, false}, PanelCase{"1", "no", false, true},
                                           PanelCase{"1", "https://invite.example/skirmish", true, false}));

TEST_F(HomeScreenTest, TheFreeTauntIsGrantedOnce) {
  auto world = launch();
  ASSERT_TRUE(ui::shown(*world, "GiveTauntPanel"));
  ASSERT_TRUE(ui::press(*world, "BtnReceiveTaunt"));
  world->runFor(1.0);
  const auto& items = gm(*world).user.userItems;
  // Counts the item instead of merely finding it, so a grant made twice fails too.
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const ItemInstance& i) { return i.itemId == "6_dance"; }), 1);
  EXPECT_EQ(gm(*world).user.diamond, 10);  // the daily reward's; the taunt is free
  // Coming home again offers the taunt to a player without it, as the panel cases show, so its
  // absence here follows from owning it.
  world->loadScene(kHomeScene);
  world->runFor(1.0);
  EXPECT_FALSE(ui::shown(*world, "GiveTauntPanel"));
}

struct CountCase {
  // Also becomes the end of the test's name once its spaces are replaced, so it may hold only
  // letters, digits and spaces.
  const char* name;
  // The text before the count starts, which need not be a number.
  const char* shown;
  int balance;
  // True counts through CoinPlus, false through CoinSub.
  bool up;
  std::vector<int> firstValues;  // the first values the text counts through
  int steps;                     // changes of the text until it shows the balance
};

class CountUps : public HomeScreenTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountUps, StepTowardTheBalanceEveryTenthOfASecond) {
  const CountCase c = GetParam();
  auto world = launch();
  auto* text = ui::find<ui::Text>(*world, "TxtCoin");
  ASSERT_NE(text, nullptr);
  text->setText(c.shown);
  gm(*world).user.coin = c.balance;
  std::vector<int> seen;  // every value the text changes to, the call's own included
  std::string last = text->text();
  // Records the text only when it has changed, so the frames between two steps add nothing. The
  // starting text goes into last unparsed, which matters for "abc", on which std::stoi would
  // throw.
  auto look = [&] {
    if (text->text() == last) return;
    last = text->text();
    seen.push_back(std::stoi(last));
  };
  c.up ? home(*world).CoinPlus() : home(*world).CoinSub();
  // Has to come before the loop: if the call itself already shows the balance, the loop ends
  // without a step and seen would otherwise stay empty.
  look();
  // The frame limit ends a count that never arrives; the check of the last value then fails.
  for (int frame = 0; frame < 600 && last != std::to_string(c.balance); ++frame) {
    world->step();
    look();
  }
  ASSERT_FALSE(seen.empty()) << c.name;
  EXPECT_EQ(seen.back(), c.balance);
  EXPECT_EQ(static_cast<int>(seen.size()), c.steps) << c.name;
  // The slice below would run past the end of seen if the count had stopped early.
  ASSERT_GE(seen.size(), c.firstValues.size());
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + static_cast<long>(c.firstValues.size())), c.firstValues)
      << c.name;
}

// The upward cases fit steps of a twentieth of the difference in whole coins: 1000 / 20 is 50, 40
// / 20 is 2, and 25 / 20 is cut to 1, hence 25 steps. Downward it is a fifteenth: 60 / 15 is 4, so
// 100 goes to 96, 92 and 88.
INSTANTIATE_TEST_SUITE_P(Balances, CountUps,
                         ::testing::Values(CountCase{"five to thirty by ones", "5", 30, true, {6, 7, 8}, 25},
                                           CountCase{
                                               "zero to a thousand by fifties", "0", 1000, true, {50, 100, 150}, 20},
                                           CountCase{"a lower balance shows at once", "200", 123, true, {123}, 1},
                                           CountCase{"no number counts from zero", "abc", 40, true, {2, 4, 6}, 20},
                                           CountCase{"down by fifteenths", "100", 40, false, {96, 92, 88}, 15}),
                         [](const auto& info) {
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name.
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(HomeScreenTest, TheCompletionPanelsOkCountsUpTheBalanceOfItsCase) {
  auto world = launch();
  struct Case {
    CompletionKind kind;
    const char* counted;  // the text that counts up
  };
  for (const Case& c : {Case{CompletionKind::Coins, "TxtCoin"}, Case{CompletionKind::Diamonds, "TxtDiamond"},
                        Case{CompletionKind::DailyReward, "TxtDiamond"}}) {
    // Both balances rise in every round, so the text that must stay still lags behind its balance
    // and would visibly change if the wrong one counted.
    gm(*world).user.coin += 100;
    gm(*world).user.diamond += 100;
    const std::string coinsBefore = ui::text(*world, "TxtCoin");
    const std::string diamondsBefore = ui::text(*world, "TxtDiamond");
    home(*world).ShowCompletePanel("Receive 100", static_cast<int>(c.kind));
    EXPECT_EQ(ui::text(*world, "TxtCompleteTitle"), "Receive 100");
    ASSERT_TRUE(ui::press(*world, "BtnOkComplete"));
    EXPECT_FALSE(ui::shown(*world, "CompletePanel"));
    // A count takes about twenty steps of a tenth of a second, so 3 seconds are enough for it to
    // finish.
    world->runFor(3.0);
    const bool coins = c.kind == CompletionKind::Coins;
    EXPECT_EQ(ui::text(*world, "TxtCoin"), coins ? std::to_string(gm(*world).user.coin) : coinsBefore);
    EXPECT_EQ(ui::text(*world, "TxtDiamond"), coins ? diamondsBefore : std::to_string(gm(*world).user.diamond));
  }
}

TEST_F(HomeScreenTest, TheCoinsCaseClearsTheNewPlayersMark) {
  auto world = launch();
  gm(*world).fistTime = true;
  home(*world).ShowCompletePanel("Success", static_cast<int>(CompletionKind::Coins));
  ASSERT_TRUE(ui::press(*world, "BtnOkComplete"));
  EXPECT_FALSE(gm(*world).fistTime);
}

// Two clients of one room on the in-process hub, both at home (client 0 is the master).
class HomeRoom : public ::testing::Test {
 protected:
  // The order is fixed: each world gets its systems and its RunState, then both join the room, and
  // only then does home load, so the scene starts with both clients in the room. A failed ASSERT
  // here makes gtest skip the test body.
  void SetUp() override {
    SimulationOptions so;
    so.clients = 2;
    auto registry = clientRegistry();
    // Captures the registry by value because the simulation keeps this function after SetUp's
    // locals are gone; both worlds share that one registry.
    so.worldOptions = [registry](int i) {
      WorldOptions w;
      w.name = "client" + std::to_string(i);
      w.seed = static_cast<std::uint64_t>(i + 1);
      w.registry = registry;
      return w;
    };
    sim = std::make_unique<Simulation>(std::move(so));
    for (int i = 0; i < 2; ++i) {
      addClientSystems(sim->world(i), {.storeFile = dir.path() / "backend.sqlite"});
      sim->world(i).createObject("GameManagerAll").addComponent<RunState>();
    }
    ASSERT_TRUE(sim->connectAllToRoom("home"));
    ASSERT_TRUE(sim->client(0).isMasterClient());
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(sim->world(i).loadSceneNow(kHomeScene).ok());
    sim->runFor(0.5);
  }
  HomeManager& home(int i) { return *HomeManager::instan(sim->world(i)); }
  RunState& gm(int i) { return *RunState::instan(sim->world(i)); }
  int scene(int i) { return sim->world(i).sceneIndex(); }

  TempDir dir;
  std::unique_ptr<Simulation> sim;
};

TEST_F(HomeRoom, TheMastersStartCountsDownOnEveryClientAndLoadsTheArenaForAll) {
  // Gives the fixed two-second wait instead of a drawn one, which the timing check at the end
  // relies on.
  for (int i = 0; i < 2; ++i) gm(i).autoMatching = false;
  home(0).StartMatching();
  // Only client 0 was told to start, so client 1 can be matching only because the start reached it
  // through the room.
  ASSERT_TRUE(sim->runUntil([&] { return home(1).matching; }, 1.0));
  EXPECT_TRUE(ui::shown(sim->world(1), "MatchingPanel"));
  EXPECT_EQ(gm(1).roomActors, (std::vector<int>{sim->client(0).localActor(), sim->client(1).localActor()}));
  const double started = sim->time();
  ASSERT_TRUE(sim->runUntil([&] { return scene(0) == kHomeScene + 1 && scene(1) == kHomeScene + 1; }, 5.0));
  // The clock starts when client 1 is seen matching, slightly after the master's own start, so the
  // bound is looser than for a single world.
  EXPECT_NEAR(sim->time() - started, 2.0, 0.3);
}

TEST_F(HomeRoom, AClientWhoseMasterNeverLoadsGoesBackToTheRoomAt41Seconds) {
  // Sends the start message directly instead of calling StartMatching; client 1 begins to wait,
  // and no arena load comes to end it.
  HomeRPCFunctions::instan(sim->world(0))->SendStartMatching();
  ASSERT_TRUE(sim->runUntil([&] { return home(1).matching; }, 1.0));
  // Still matching after 40 seconds and back in the room after 41.5: the two checks enclose the
  // limit of 41.
  sim->runFor(40.0);
  EXPECT_TRUE(home(1).matching);
  sim->runFor(1.5);
  EXPECT_FALSE(home(1).matching);
  EXPECT_FALSE(ui::shown(sim->world(1), "MatchingPanel"));
  EXPECT_TRUE(ui::shown(sim->world(1), "InsideRoomPanel"));
  EXPECT_EQ(scene(1), kHomeScene);
}

TEST_F(HomeRoom, AStartFromAClientThatIsNotTheMasterIsDropped) {
  HomeRPCFunctions::instan(sim->world(1))->SendStartMatching();
  // A start from the master arrives within one second in the tests above, so a start that was not
  // dropped would show by now.
  sim->runFor(1.0);
  EXPECT_FALSE(home(0).matching);
}

TEST_F(HomeRoom, AQuickBattleFromARoomLeavesTheServiceAndPlaysOffline) {
  ASSERT_TRUE(ui::press(sim->world(1), "BtnBattle"));
  ASSERT_TRUE(ui::press(sim->world(1), "BtnMode0"));
  ASSERT_TRUE(sim->runUntil([&] { return home(1).matching; }, 2.0));
  EXPECT_TRUE(sim->client(1).offlineMode());
  EXPECT_FALSE(LobbyMainPanel::instan(sim->world(1))->loadScene);
  // Offline the client is alone and is actor 1, whatever its number was in the room.
  EXPECT_EQ(gm(1).roomActors, std::vector<int>{1});
  // Twelve seconds cover the longest quick-battle wait of 11.
  ASSERT_TRUE(sim->runUntil([&] { return scene(1) == kHomeScene + 1; }, 12.0));
  // The master stays at home, so the load concerned only the client that left.
  EXPECT_EQ(scene(0), kHomeScene);
  EXPECT_FALSE(home(0).matching);
}

}  // namespace
}  // namespace skirmish::test
