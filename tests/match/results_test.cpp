/*
 * Runs whole offline matches to their end and checks what the results board, the coin panel and
 * the backend make of them. OfflineResults owns the world, a temporary store and a counting
 * backend link, and each test builds its own. A test loads the arena, writes damage or a winning
 * side straight into the roster and mode objects, ends the match, then steps the world until the
 * panel or payment appears. Settings such as team, hero, ad mode and coin limit have to be in the
 * run state before load().
 */
#include <gtest/gtest.h>

#include "apps/skirmish/sim_backend.h"
#include "frontend/ads_manager.h"
#include "heroes/character.h"
#include "heroes/classes/engineer_controller.h"
#include "heroes/classes/sentry.h"
#include "heroes/classes/sentry_health.h"
#include "match/coin_end_game.h"
#include "match_fixture.h"
#include "modes/ctf/arena_ctf_controller.h"
#include "modes/mode_result_stand_in.h"
#include "modes/payload/arena_payload_manager.h"
#include "modes/robots/arena_robot_waves_controller.h"
#include "tests/frontend/frontend_fixture.h"

namespace skirmish {
namespace {

// It differs from sides 0 and 1 and also from -1, which the NoCapturesGoByScore row uses as a
// value of its own.
constexpr int kSceneDefault = -2;  // the stand-in keeps the arena's own winning side

// One offline client in an arena of `mode`, signed in to a backend of its own (a store in
// a temporary folder, reached over the front end tests' link that counts what it carries);
// the heroes (the player and the bots) are in, the battle has not started, so the
// statistics are what the test writes.
class OfflineResults {
 public:
  // The defaults give a red Soldier in team fight with a limit of 200 coins, so a test names only
  // what it changes.
  struct Options {
    GameMode mode = GameMode::TeamFight;
    Team team = kTeamRed;
    int adMode = 2;
    std::uint16_t maxCoinPerMatch = 200;
    int hero = static_cast<int>(HeroId::Soldier);
  };

  // The order matters: the world comes first because the store's clock reads its wall clock, the
  // backend is added before the sign-in that uses it, and the run state is filled before load()
  // builds the arena from it.
  explicit OfflineResults(Options o) : options_(o) {
    WorldOptions w;
    w.name = "offline";
    // With a server chosen the world leaves the backend to its maker: this test's link.
    world_ = makeOfflineWorld(std::move(w), {.backend = {.url = "test"}});
    auto core = BackendCore::open({dir_.path() / "backend.sqlite", true, test::seedFolder()},
                                  std::make_shared<test::WallBackendClock>(world_->wallClock()));
    EXPECT_TRUE(core.ok()) << core.error();
    // The world owns the backend; this pointer is kept so that tests can ask how many requests of
    // a kind were sent.
    backend_ = &static_cast<test::FlakyBackend&>(
        world_->addSystem<BackendClient>(std::make_unique<test::FlakyBackend>(*world_, std::move(core).value())));
    gm_ = &test::prepareMatch(*world_, {1}, static_cast<int>(o.mode), 60);
    gm_->user.team = o.team;
    gm_->user.character_use = o.hero;
    gm_->QC = static_cast<std::uint16_t>(o.adMode);
    gm_->maxCoinPerMatch = o.maxCoinPerMatch;
    EXPECT_TRUE(signInByDeviceId(*world_).ok());
    // Signing in succeeds before the account is known to the run state, so wait for the user id as
    // well.
    EXPECT_TRUE(world_->runUntil([&] { return !gm_->user.userID.empty(); }, 1.0));
  }
  // Loads the arena and waits for the local hero and the bots.
  bool load() {
    if (!world_->loadSceneNow(arenaSceneIndex(options_.mode)).ok()) return false;
    // The wait ends as soon as the local hero exists; the fixed two seconds after it leave time
    // for the bots, which someoneElseIn needs.
    if (!world_->runUntil([&] { return arena().playerCharacter.alive(); }, 15.0)) return false;
    world_->runFor(2.0);
    return true;
  }

  World& world() { return *world_; }
  ArenaManager& arena() { return test::arena(*world_); }
  MatchRoster& roster() { return *MatchRoster::instance(*world_); }
  Hud& hud() { return *Hud::instan(*world_); }
  CoinEndGame& coins() { return *CoinEndGame::instan(*world_); }
  RunState& run() { return *gm_; }
  test::FlakyBackend& backend() { return *backend_; }
  // Asks the backend itself instead of trusting the client's own count. Balances are not negative,
  // so -1 marks a reply that has not come, and it is also what a timeout returns.
  std::int64_t storedCoins() {
    std::int64_t balance = -1;
    backend_->call(GetInventoryRequest{}, [&](const GetInventoryReply& r) { balance = r.balances.at("CO"); }, {});
    world_->runUntil([&] { return balance >= 0; }, 1.0);
    return balance;
  }

  // A roster member of `team` other than the local player, or kNoPlayer.
  PlayerId someoneElseIn(Team team) {
    for (const RosterEntry& e : roster().characters()) {
      // The local player has id 0 in these offline matches, so skipping 0 leaves the bots.
      if (e.team() == team && e.playerID() != 0) return e.playerID();
    }
    return kNoPlayer;
  }
  bool coinPanelShown() { return ui::shown(*world_, "CoinPanel"); }
  // Waits for a final state, Paid or Failed, and returns false on timeout. A true result therefore
  // does not mean that the coins were paid.
  bool settle(double seconds = 20.0) {
    return world_->runUntil(
        [&] {
          const auto p = gm_->matchPayment();
          return p == RunState::MatchPayment::Paid || p == RunState::MatchPayment::Failed;
        },
        seconds);
  }

 private:
  Options options_;
  // Members are destroyed in reverse order, so the world and its open store go before the folder
  // that holds the file.
  test::TempDir dir_;
  std::unique_ptr<World> world_;
  test::FlakyBackend* backend_ = nullptr;
  RunState* gm_ = nullptr;
};

// One row of the board test: the set-up first, then the expected result text and coins.
struct ResultCase {
  const char* name;
  GameMode mode;
  int teamWin;  // the mode's winning side; in mode 1 the side a capture ahead; in mode 2, 1 for a Win
  // Points for teams 0 and 1; the test turns each point into 100 damage.
  std::array<int, 2> scores;
  Team local;
  // When false, the local hero is destroyed before the match ends, and the local side has to come
  // from the arena's team.
  bool heroPresent;
  const char* result;
  int coins;
  std::uint16_t maxCoinPerMatch = 200;
};

class ResultsBoard : public ::testing::TestWithParam<ResultCase> {};

// Each team's score comes from one member's damage (100 a point): the local player's for
// its own team when it is there, a bot's otherwise; then the mode's result is set and the
// match ends. The board, its result and the coin panel's count follow.
TEST_P(ResultsBoard, ReadsTheModesResultForTheLocalTeamAndPaysItsCoins) {
  const ResultCase& c = GetParam();
  OfflineResults match({.mode = c.mode, .team = c.local, .maxCoinPerMatch = c.maxCoinPerMatch});
  ASSERT_TRUE(match.load());
  ASSERT_EQ(match.arena().playerTeam, c.local);
  const Team other = c.local == kTeamRed ? kTeamBlue : kTeamRed;
  if (c.scores[static_cast<std::size_t>(c.local)] > 0) {
    // Without a local hero a bot scores for the team, so the local player's own record stays empty
    // and earns only the minimum of 50.
    const PlayerId scorer = c.heroPresent ? 0 : match.someoneElseIn(c.local);
    match.roster().AddDamage(scorer, 100.0f * static_cast<float>(c.scores[static_cast<std::size_t>(c.local)]));
  }
  if (c.scores[static_cast<std::size_t>(other)] > 0) {
    match.roster().AddDamage(match.someoneElseIn(other),
                             100.0f * static_cast<float>(c.scores[static_cast<std::size_t>(other)]));
  }
  if (!c.heroPresent) {
    match.world().destroy(match.arena().playerCharacter->gameObject());
    // The step carries out the destruction, so the match ends with the hero already gone.
    match.world().step();
  }
  if (ModeResultStandIn* standIn = ModeResultStandIn::instan(match.world());
      standIn != nullptr && c.teamWin != kSceneDefault) {
    standIn->teamWin = c.teamWin;
  }
  if (ArenaPayloadManager* payload = ArenaPayloadManager::instan(match.world());
      payload != nullptr && c.teamWin != kSceneDefault) {
    payload->teamWin = c.teamWin;  // as its deploy sets it
  }
  // One capture more puts that side ahead. A teamWin of -1 is no side, so the captures stay level
  // and the scores decide.
  if (auto* ctf = ArenaCTFController::instan(match.world()); ctf != nullptr && isPlayableTeam(c.teamWin)) {
    ++ctf->captureOfTeams[static_cast<std::size_t>(c.teamWin)];
  }
  // Beating the robots ends the match through Win(), so BeginEndGame is not called as well.
  // RobotsByTime has teamWin 0 and ends the way the other modes do.
  if (auto* robots = ArenaRobotWavesController::instan(match.world()); robots != nullptr && c.teamWin == 1) {
    robots->Win();
  } else {
    match.arena().BeginEndGame();
  }
  // Read without a step in between: the result text has to be set by the time the call that ends
  // the match returns.
  EXPECT_EQ(match.hud().resultText(), c.result);
  // The coin text counts up after the panel opens, so wait for the final number instead of reading
  // it once.
  ASSERT_TRUE(
      match.world().runUntil([&] { return ui::text(match.world(), "TxtCoin") == std::to_string(c.coins); }, 10.0))
      << "the panel shows " << ui::text(match.world(), "TxtCoin");
  EXPECT_EQ(ui::text(match.world(), "TxtResult"), c.result);
  EXPECT_EQ(static_cast<int>(match.coins().coinRecevie), c.coins);
  EXPECT_TRUE(ui::shown(match.world(), "EndGamePanel"));
  // In impostor mode the side painted is the one the board works out for the local player, which
  // need not be the arena team. Exactly one of the two result texts may carry its result colour.
  const auto painted = static_cast<std::size_t>(c.mode == GameMode::Impostor ? match.hud().localTeam() : c.local);
  ASSERT_EQ(match.hud().plaerResultColor.size(), 2u);
  EXPECT_EQ(match.hud().playerResult[painted]->colour(), match.hud().plaerResultColor[painted]);
  EXPECT_NE(match.hud().playerResult[1 - painted]->colour(), match.hud().plaerResultColor[1 - painted]);
  if (c.mode != GameMode::Impostor) {
    EXPECT_EQ(ui::text(match.world(), "TxtTeamScore0"), std::to_string(c.scores[0]));
  }
  if (c.heroPresent && c.mode != GameMode::Impostor) {
    const Character& hero = *match.arena().playerCharacter;
    // The scoreboard row comes from the hero's own indexInGui, not from its player id.
    const auto row = static_cast<std::size_t>(hero.indexInGui);
    EXPECT_EQ(match.hud().txtPlayerName[row]->text(), hero.characterName);
    EXPECT_EQ(match.hud().txtDamage[row]->text(), std::to_string(100 * c.scores[static_cast<std::size_t>(c.local)]));
    EXPECT_EQ(match.hud().txtKills[row]->text(), "0");
  }
}

// Coins are 50 plus a tenth of the local player's damage: DrawAt12 gives 1200 damage, so 50 + 120
// = 170. CapturesBeatTheScores wins with 3 points against 9 but is still paid for its own 300
// damage, 50 + 30 = 80. The impostor rows pay 400 for a win and 200 for a loss with no damage at
// all, and the limit of 30 does not cut them.
INSTANTIATE_TEST_SUITE_P(
    Modes, ResultsBoard,
    ::testing::Values(
        ResultCase{"DrawAt12", GameMode::TeamFight, kSceneDefault, {12, 12}, kTeamRed, true, "Match Draw", 170},
        ResultCase{"LowerScoreLoses", GameMode::TeamFight, kSceneDefault, {3, 9}, kTeamRed, true, "Defeated", 80},
        ResultCase{
            "HigherScoreWinsForTeam1", GameMode::TeamFight, kSceneDefault, {3, 9}, kTeamBlue, true, "Victory", 140},
        ResultCase{"CapturesBeatTheScores", GameMode::CaptureTheFlag, 0, {3, 9}, kTeamRed, true, "Victory", 80},
        ResultCase{"NoCapturesGoByScore", GameMode::CaptureTheFlag, -1, {3, 9}, kTeamRed, true, "Defeated", 80},
        ResultCase{"RobotsByTime", GameMode::RobotWaves, 0, {2, 0}, kTeamRed, true, "Defeated", 70},
        ResultCase{"RobotsBeaten", GameMode::RobotWaves, 1, {2, 0}, kTeamRed, true, "Victory", 70},
        ResultCase{"PayloadHeldByTime", GameMode::Payload, kSceneDefault, {0, 0}, kTeamRed, true, "Victory", 50},
        ResultCase{"PayloadDeployed", GameMode::Payload, 1, {0, 0}, kTeamRed, true, "Defeated", 50},
        ResultCase{"ImpostorCrewWins", GameMode::Impostor, 0, {0, 0}, kTeamRed, true, "Victory", 400, 30},
        ResultCase{"ImpostorsWin", GameMode::Impostor, 1, {0, 0}, kTeamRed, true, "Defeated", 200, 30},
        ResultCase{
            "NoLocalHeroByTheArenasTeam", GameMode::TeamFight, kSceneDefault, {3, 9}, kTeamBlue, false, "Victory", 50},
        ResultCase{"NoLocalHeroImpostorSide0", GameMode::Impostor, 0, {0, 0}, kTeamRed, false, "Victory", 400}),
    [](const auto& info) { return std::string(info.param.name); });

// The clock's end decides modes 3 and 4 by the same rule as their board: the payload's
// defenders (team 0) hold it, and the impostors' side (1) outlasts the crew.
TEST(ResultsBoard, TheTimeUpCueAgreesWithTheBoardInPayloadAndImpostor) {
  for (const GameMode mode : {GameMode::Payload, GameMode::Impostor}) {
    OfflineResults match({.mode = mode});
    // Set before load() so that the arena starts with the short clock; the match then ends by
    // time, with no call to BeginEndGame.
    match.run().matchTime[static_cast<std::size_t>(mode)] = 2;
    ASSERT_TRUE(match.load());
    ASSERT_TRUE(match.world().runUntil([&] { return match.arena().endGame; }, 45.0));
    const Character& hero = *match.arena().playerCharacter;
    // The two modes read different fields: payload goes by the hero's team, impostor by its
    // taskTeam, where blue is the impostors' side.
    const bool won = mode == GameMode::Payload ? hero.team == kTeamRed : hero.taskTeam == kTeamBlue;
    EXPECT_EQ(match.hud().resultText(), won ? "Victory" : "Defeated") << static_cast<int>(mode);
    // The losing cue is named "Lose" though the board says "Defeated". A count of 1 also catches a
    // cue played twice.
    EXPECT_EQ(test::cueCount(match.world(), won ? "Victory" : "Lose"), 1) << static_cast<int>(mode);
  }
}

// --- the count-up

struct CountCase {
  const char* name;
  const char* start;
  float coins;
  std::vector<std::string> shown;
};

class CoinCountUp : public ::testing::TestWithParam<CountCase> {};

// Starts the CoinPlus routine directly, without ending a match, and collects the texts it writes
// while the world is stepped.
TEST_P(CoinCountUp, StepsATenthOfTheWayAndSettlesOnTheTarget) {
  OfflineResults match({});
  ASSERT_TRUE(match.load());
  CoinEndGame& coins = match.coins();
  coins.txtCoin->setText(GetParam().start);
  coins.coinRecevie = GetParam().coins;
  coins.startRoutine(coins.CoinPlus());
  std::vector<std::string> seen;
  // Stops once the last text is the target with its fraction dropped, 123 for 123.9. The limit of
  // 200 steps ends the loop if the routine never gets there.
  for (int i = 0; i < 200 && (seen.empty() || seen.back() != std::to_string(static_cast<int>(GetParam().coins))); ++i) {
    match.world().step();
    const std::string now = coins.txtCoin->text();
    // The text can stay the same over several steps, so the start and repeats are left out and
    // only changes are compared.
    if (now != GetParam().start && (seen.empty() || seen.back() != now)) seen.push_back(now);
  }
  EXPECT_EQ(seen, GetParam().shown);
}

// For 123.9 the step is 12, a tenth without its fraction. 120 is still below 123, so one more step
// shows 132 before the text settles on 123. A start above the target goes straight to it, and
// "abc" counts as 0, so 20 is reached in steps of 2.
INSTANTIATE_TEST_SUITE_P(
    Starts, CoinCountUp,
    ::testing::Values(
        CountCase{
            "FromZero", "0", 123.9f, {"12", "24", "36", "48", "60", "72", "84", "96", "108", "120", "132", "123"}},
        CountCase{"FromAbove", "200", 123.0f, {"123"}},
        CountCase{"FromNoNumber", "abc", 20.0f, {"2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole text must be a number: "12abc" gives 0, not 12. The count-up relies on this when its
// label holds other text.
TEST(CoinText, ReadsWholeNumbersAndAnythingElseAsZero) {
  EXPECT_EQ(parseCoinText("0"), 0);
  EXPECT_EQ(parseCoinText("123"), 123);
  EXPECT_EQ(parseCoinText("-5"), -5);
  EXPECT_EQ(parseCoinText("abc"), 0);
  EXPECT_EQ(parseCoinText("12abc"), 0);
  EXPECT_EQ(parseCoinText(""), 0);
}

// --- paying once

struct PaymentCase {
  const char* name;
  void (*play)(OfflineResults&);
  int payments;
};

// Collects by the button and then calls the handler again directly, since a second request must
// add no payment. A failed ASSERT leaves only this function; the caller's checks still run.
void collectTwice(OfflineResults& m) {
  m.arena().BeginEndGame();
  ASSERT_TRUE(m.world().runUntil([&] { return m.coinPanelShown(); }, 5.0));
  EXPECT_TRUE(ui::press(m.world(), "CollectCoin"));
  m.coins()._GetCoin();
}

// What a master switch does after the end: the room is left and the go-home button shows
// before the coin panel did.
void goHomeWithoutCollecting(OfflineResults& m) {
  m.arena().BeginEndGame();
  m.arena().SetupButton();
  ASSERT_TRUE(m.world().runUntil([&] { return ui::shown(m.world(), "GoHomeButton"); }, 2.0));
  // Makes sure the payment comes from going home and not from a coin panel that had already
  // opened.
  ASSERT_FALSE(m.coinPanelShown());
  EXPECT_TRUE(ui::press(m.world(), "GoHomeButton"));
}

// BeginEndGame is not called here, so the match has no result to pay. The arena disappearing shows
// that the quit went through.
void quitBeforeTheEnd(OfflineResults& m) {
  m.arena().ConfirmQuitGame();
  m.world().runUntil([&] { return ArenaManager::instan(m.world()) == nullptr; }, 5.0);
}

void collectInATestArena(OfflineResults& m) {
  // The flag is set after loading but before the end; the presses are the same as in collectTwice,
  // and yet nothing may be paid.
  m.run().testArena = true;
  collectTwice(m);
}

class CoinPayment : public ::testing::TestWithParam<PaymentCase> {};

TEST_P(CoinPayment, PaysOnceAfterTheEndHoweverThePlayerLeaves) {
  OfflineResults match({});
  ASSERT_TRUE(match.load());
  match.roster().AddDamage(0, 420.0f);
  // 420 damage earns 50 + 42 = 92. It is worked out before play() because some ways out unload the
  // arena and its roster.
  const int due = static_cast<int>(matchCoins(*match.roster().record(0), 200));
  GetParam().play(match);
  // The result is not checked, since the cases without a payment have nothing to settle. The two
  // seconds that follow give a wrong second payment time to be sent.
  match.settle(5.0);
  match.world().runFor(2.0);
  // Coins only: the home scene a way ends in pays its daily reward in diamonds.
  EXPECT_EQ(match.backend().sent("AddCurrency", "Currency", kCoins), GetParam().payments);
  // The request count, the stored balance and the client's own count have to agree, so a payment
  // missing from one of them fails.
  EXPECT_EQ(match.storedCoins(), GetParam().payments > 0 ? due : 0);
  EXPECT_EQ(match.run().user.coin, GetParam().payments > 0 ? due : 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, CoinPayment,
                         ::testing::Values(PaymentCase{"CollectTwice", collectTwice, 1},
                                           PaymentCase{"GoHomeAfterAMasterSwitch", goHomeWithoutCollecting, 1},
                                           PaymentCase{"QuitBeforeTheEnd", quitBeforeTheEnd, 0},
                                           PaymentCase{"TestArena", collectInATestArena, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the ad between the board and the coins

TEST(CoinPanel, AdModeOneShowsTheCoinsAfterTheInterstitialWithTimeRunningAgain) {
  OfflineResults match({.adMode = 1});
  // The ad service and its manager are in place before the arena loads, and the ad lasts four
  // seconds, long enough to be seen showing.
  AdsService& ads =
      match.world().addSystem(std::make_unique<AdsService>(match.world(), AdsSettings{.showSeconds = 4.0}));
  match.world().createObject("AdsManager").addComponent<AdsManager>();
  ASSERT_TRUE(match.load());
  match.arena().BeginEndGame();
  ASSERT_TRUE(match.world().runUntil([&] { return ads.showing(); }, 3.0));
  // Game time stands still during the ad, so whatever opens the coin panel afterwards depends on
  // the time scale going back to 1.
  EXPECT_EQ(match.world().time().timeScale, 0.0f);
  EXPECT_FALSE(match.coinPanelShown());
  ASSERT_TRUE(match.world().runUntil([&] { return match.coinPanelShown(); }, 10.0));
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(match.world().time().timeScale, 1.0f);
}

// --- the board holds still after the end

TEST(ResultsBoard, StaysAsItWasAtTheEndThoughASentryIsHitAfterIt) {
  OfflineResults match({.hero = static_cast<int>(HeroId::Engineer)});
  ASSERT_TRUE(match.load());
  // load() leaves the battle unstarted, and this test needs a sentry on the field, which the
  // engineer's ultimate puts up.
  match.arena().StartBattle();
  auto* engineer = dynamic_cast<EngineerController*>(match.arena().playerCharacter->characterController.get());
  ASSERT_NE(engineer, nullptr);
  engineer->Ultimate();
  match.world().runFor(0.5);
  ASSERT_TRUE(engineer->turret.alive());
  auto* sentryHealth = engineer->turret->gameObject().getComponent<SentryHealth>();
  // The health component may sit on another object of the sentry, so the search widens to
  // everything under its root.
  if (sentryHealth == nullptr)
    sentryHealth = engineer->turret->transform().root().gameObject().getComponentInChildren<SentryHealth>();
  ASSERT_NE(sentryHealth, nullptr);
  // Gives the board something to lose: 250 damage is worth 2.5 points and 25 coins above the base
  // of 50.
  match.roster().AddDamage(0, 250.0f);
  match.arena().BeginEndGame();
  // Collects the result, both scores, the first row's damage and the coins due, so a late change
  // to one of them shows up in a single comparison.
  auto snapshot = [&] {
    const Hud& hud = match.hud();
    return std::vector<std::string>{hud.resultText(), hud.txtTeamScore[0]->text(), hud.txtTeamScore[1]->text(),
                                    hud.txtDamage[0]->text(), std::to_string(match.coins().coinsDue())};
  };
  const auto atTheEnd = snapshot();
  // The hit comes from a blue player after the end, when credit for it must no longer reach the
  // board.
  sentryHealth->TakeDamage(500.0f, match.someoneElseIn(kTeamBlue));
  match.world().runFor(1.0);
  EXPECT_EQ(snapshot(), atTheEnd);
  match.world().runFor(2.0);
  EXPECT_EQ(snapshot(), atTheEnd);
  match.world().runFor(2.0);
  // By now the count-up has finished, and the panel must show the same coins that the frozen board
  // gives.
  EXPECT_EQ(ui::text(match.world(), "TxtCoin"), std::to_string(static_cast<int>(match.coins().coinsDue())));
}

}  // namespace
}  // namespace skirmish
