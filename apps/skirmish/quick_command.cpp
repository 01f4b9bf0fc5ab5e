/*
 * Plays one battle through the game's own screens, by pressing named widgets and stepping the
 * world until each stage has taken effect. `QuickBattle::run` goes through the stages in a fixed
 * order: open, sign in, choose a hero, start, play, collect, go home, print. A stage that can fail
 * returns a `Status`, and the first failure ends the run. They share one world and wait through
 * `runUntil`, which limits each wait in game seconds. Balances taken before and after the battle
 * give the coins reported at the end.
 */
#include "apps/skirmish/quick_command.h"

#include <CLI/CLI.hpp>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>

#include "apps/skirmish/client_display.h"
#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/sim_command.h"
#include "frontend/home_manager.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "platform/ui.h"

namespace skirmish {

namespace {

// Game seconds each stage may take before the run is a failure.
constexpr double kSignInSeconds = 60.0;
constexpr double kHomeSettleSeconds = 1.0;  // the daily reward's answer at home
constexpr double kMatchingSeconds = 60.0;
constexpr double kPastMatchSeconds = 120.0;  // loading, countdown, results past the match time
constexpr double kBackHomeSeconds = 30.0;
constexpr double kPaymentAnswerSeconds = 120.0;  // retries included (a refused rate waits its interval)
constexpr double kCoinPanelSeconds = 15.0;       // the results, an interstitial, then the coin panel
constexpr double kGoHomeButtonSeconds = 3.0;     // it shows a second after the collect

struct Balances {
  int coins = 0;
  int diamonds = 0;
};

// Gives zeros when the world has no run state, so unlike `gm()` it can be called at any time.
Balances balancesOf(World& world) {
  const RunState* gm = RunState::instan(world);
  return gm != nullptr ? Balances{gm->user.coin, gm->user.diamond} : Balances{};
}

// Ordered JSON keeps the keys as written here instead of sorting them.
nlohmann::ordered_json toJson(const Balances& b) { return {{"CO", b.coins}, {"DM", b.diamonds}}; }

// Drawn from the system's random source and not from `--seed`, so two runs with one seed can get
// different names. The number is padded to four digits: 42 gives Player0042.
std::string defaultName() {
  std::random_device device;
  std::uniform_int_distribution<int> digits(0, 9999);
  std::ostringstream name;
  name << "Player" << std::setw(4) << std::setfill('0') << digits(device);
  return name.str();
}

// The modes whose own rules decide the match; the others end on a stand-in's result.
bool rulesBuilt(GameMode mode) { return mode != GameMode::Impostor; }

// Returns why the options are refused, or an empty string when they are accepted. The mode's range
// is tested first, since the later lines cast it to `GameMode`.
std::string refusal(const QuickOptions& o) {
  if (!isGameMode(o.mode)) return "--mode must be 0..4";
  if (!rulesBuilt(static_cast<GameMode>(o.mode))) {
    return "mode " + std::to_string(o.mode) + " (" + std::string(modeTitle(static_cast<GameMode>(o.mode))) +
           ") is not playable yet: its rules are still to come";
  }
  if (o.hero && !isHeroId(*o.hero)) return "--hero must be 0..8";
  // An empty profile means the default one and needs no check; a given name becomes part of file
  // names.
  if (!o.profile.empty()) {
    if (Status s = checkProfileName(o.profile); !s) return s.error();
  }
  return {};
}

// False also while no arena manager exists, so it can be polled at any moment of the match.
bool arenaEnded(World& world) {
  const ArenaManager* arena = ArenaManager::instan(world);
  return arena != nullptr && arena->endGame;
}

// One quick battle, stage by stage; each stage says on `err` what it did.
class QuickBattle {
 public:
  // Both are held by reference and must outlive the battle.
  QuickBattle(const QuickOptions& o, std::ostream& err) : o_(o), err_(err) {}

  int run(std::ostream& out) {
    // A failure to open gives status 2, as refused options do; a failure in a later stage gives 1.
    if (Status s = open(); !s) return fail(s.error(), 2);
    if (Status s = signIn(); !s) return fail(s.error());
    // Read after the sign-in has settled, so a daily reward that arrived by then is not counted as
    // match pay.
    before_ = balancesOf(*world_);
    progress("home: " + gm().user.username + ", " + std::to_string(before_.coins) + " coins, " +
             std::to_string(before_.diamonds) + " diamonds");
    if (Status s = chooseHero(); !s) return fail(s.error());
    if (Status s = startBattle(); !s) return fail(s.error());
    if (Status s = playMatch(); !s) return fail(s.error());
    // Read while the arena scene is still loaded; `print` uses this copy once the world is back
    // home.
    board_ = matchReport(*world_);
    progress("results: " + board_["result"].get<std::string>());
    // Has no status to check: a missing coin panel does not fail the run, and the payment is
    // looked at in `goHome`.
    collect();
    if (Status s = goHome(); !s) return fail(s.error());
    print(out);
    return 0;
  }

 private:
  Status open() {
    WorldOptions options;
    options.name = "client";
    options.seed = o_.seed;
    options.prefs = openProfilePrefs(o_.profile, err_);
    // The player's hero fights on the autopilot, unless a window shows the run to a person.
    world_ = makeOfflineWorld(std::move(options),
                              {.name = o_.profile, .backend = o_.backend, .display = o_.display, .autopilot = true});
    // `makeOfflineWorld` leaves a chosen server to its caller. It is added before the login scene
    // loads.
    if (!o_.backend.url.empty()) {
      if (Status s = addHttpBackend(*world_, o_.backend); !s) return s;
    }
    return world_->loadSceneNow(kLoginScene);
  }

  Status signIn() {
    progress("signing in on profile " + (o_.profile.empty() ? std::string("(default)") : o_.profile));
    const std::string name = o_.name.empty() ? defaultName() : o_.name;
    bool named = false;
    const bool home = runUntil(
        [&] {
          // `named` only keeps the message from repeating; the typing is left to `enterName`.
          if (!named && ui::shown(*world_, "LoginPanel")) {
            progress("new account: entering the name " + name);
            named = true;
          }
          // Called before each frame, since the entry may show at any time. It acts only when the
          // entry shows with the field empty.
          enterName(*world_, name);
          return world_->sceneIndex() == kHomeScene;
        },
        kSignInSeconds);
    if (!home) {
      // The login scene's own notice, if it shows one, is added to explain the failure.
      const std::string why = ui::text(*world_, "TxtNotifical");
      return Status::failure("the sign-in did not reach the home scene" + (why.empty() ? "" : ": " + why));
    }
    // A condition that does not hold turns `runUntil` into a plain wait of the given game time.
    runUntil([] { return false; }, kHomeSettleSeconds);
    return Status::success();
  }

  // The class list, then the hero's card: the card shows the hero and closes the list.
  Status chooseHero() {
    // Without `--hero` the class list is not opened and the account's current hero plays.
    if (!o_.hero) return Status::success();
    const HomeManager* home = HomeManager::instan(*world_);
    // The order matters: the first press opens the list that holds the card. The index is then
    // read back, because a press that landed does not prove that the hero was taken.
    if (!press("BtnClasses") || !press("HeroCard" + std::to_string(*o_.hero)) || home == nullptr ||
        home->heroShowIndex != *o_.hero) {
      return Status::failure("the class list did not take hero " + std::to_string(*o_.hero));
    }
    progress("hero: " + std::string(heroName(static_cast<HeroId>(*o_.hero))));
    return Status::success();
  }

  Status startBattle() {
    // The battle button comes first because it brings up the mode buttons; the second press is not
    // tried when the first one fails.
    if (!press("BtnBattle") || !press("BtnMode" + std::to_string(o_.mode))) {
      return Status::failure("the mode buttons did not answer");
    }
    progress("matching: " + std::string(modeTitle(static_cast<GameMode>(o_.mode))));
    const int arena = arenaSceneIndex(static_cast<GameMode>(o_.mode));
    int counted = 0;
    const bool loaded = runUntil(
        [&] {
          // Copied before each frame while a home manager can be found, so the last count is still
          // there once the arena has replaced the home scene.
          if (const HomeManager* home = HomeManager::instan(*world_)) counted = home->timeMatching;
          return world_->sceneIndex() == arena;
        },
        kMatchingSeconds);
    if (!loaded) return Status::failure("the arena did not load after the matching countdown");
    progress("arena loaded after " + std::to_string(counted) + " s of matching");
    return Status::success();
  }

  Status playMatch() {
    // The limit is the mode's configured length plus a margin: a 300 s match may take up to 420 s
    // of game time.
    const double length = gm().matchTime[static_cast<std::size_t>(o_.mode)];
    if (!runUntil([&] { return arenaEnded(*world_); }, length + kPastMatchSeconds)) {
      return Status::failure("the match did not end within " +
                             std::to_string(static_cast<int>(length + kPastMatchSeconds)) + " s");
    }
    return Status::success();
  }

  // The coin panel's collect button, once the results showed it.
  void collect() {
    // The press is repeated before each frame until the button answers or the time is up.
    if (runUntil([&] { return press("CollectCoin"); }, kCoinPanelSeconds)) progress("coins collected");
  }

  // Home by the go-home button when it shows, else through the quit dialog.
  Status goHome() {
    // The quit dialog is tried only after the go-home button has had its seconds, and its confirm
    // button only once the dialog was asked for.
    const bool left = runUntil([&] { return press("GoHomeButton"); }, kGoHomeButtonSeconds) ||
                      (press("QuitButton") && press("ConfirmQuit"));
    if (!left) return Status::failure("neither the go-home button nor the quit dialog answered");
    if (!runUntil([&] { return world_->sceneIndex() == kHomeScene; }, kBackHomeSeconds)) {
      return Status::failure("the home scene did not load after the match");
    }
    // Waited for at home, because the balances below would miss a payment still under way.
    if (!runUntil([&] { return gm().matchPayment() != RunState::MatchPayment::Pending; }, kPaymentAnswerSeconds)) {
      return Status::failure("the match payment got no answer");
    }
    // A payment that was refused is reported but does not fail the run; the JSON report carries it
    // as `paid`.
    progress(gm().matchPayment() == RunState::MatchPayment::Paid ? "coins paid" : "the coins were not paid");
    // The balances as the backend holds them now.
    gm().GetUserInventory();
    // The inventory request above needs some frames to be answered before the balances are read.
    runUntil([] { return false; }, kHomeSettleSeconds);
    after_ = balancesOf(*world_);
    progress("home again: " + std::to_string(after_.coins) + " coins, " + std::to_string(after_.diamonds) +
             " diamonds");
    return Status::success();
  }

  void print(std::ostream& out) const {
    // The difference of the two balances, not an amount taken from the match: 100 before and 150
    // after give 50.
    const int paid = after_.coins - before_.coins;
    if (o_.json) {
      // In the order a reader expects: who, how it ended, the board, the money.
      nlohmann::ordered_json board = nlohmann::ordered_json::array();
      // Rows are copied field by field because `board_` is plain JSON, which sorts its keys, and
      // because only these five belong in the report.
      for (const auto& row : board_["roster"]) {
        board.push_back({{"name", row["name"]},
                         {"team", row["team"]},
                         {"kill", row["kill"]},
                         {"deaths", row["deaths"]},
                         {"damage", row["damage"]}});
      }
      const nlohmann::ordered_json report = {{"player", gm().user.username},
                                             {"result", board_["result"]},
                                             {"team_scores", board_["team_scores"]},
                                             {"board", board},
                                             {"coins_paid", paid},
                                             {"paid", gm().matchPayment() == RunState::MatchPayment::Paid},
                                             {"balances", {{"before", toJson(before_)}, {"after", toJson(after_)}}}};
      out << report.dump() << "\n";
      return;
    }
    out << board_["result"].get<std::string>() << "  " << board_["team_scores"][0].get<int>() << " : "
        << board_["team_scores"][1].get<int>() << "\n";
    // The widths here must match those of the rows below, or the columns no longer line up.
    out << std::left << std::setw(20) << "name" << std::right << std::setw(6) << "team" << std::setw(7) << "kills"
        << std::setw(8) << "deaths" << std::setw(9) << "damage"
        << "\n";
    for (const auto& row : board_["roster"]) {
      out << std::left << std::setw(20) << row["name"].get<std::string>() << std::right << std::setw(6)
          << row["team"].get<int>() << std::setw(7) << row["kill"].get<int>() << std::setw(8)
          << row["deaths"].get<int>() << std::setw(9) << std::fixed << std::setprecision(0)
          << row["damage"].get<double>() << "\n";
    }
    out << gm().user.username << ": coins " << before_.coins << " -> " << after_.coins << " (+" << paid
        << "), diamonds " << before_.diamonds << " -> " << after_.diamonds << "\n";
  }

  // Steps until the condition holds (checked before every frame) or `seconds` of game pass.
  bool runUntil(const std::function<bool()>& condition, double seconds) {
    // Uses unscaled time, so a change of the game's time scale does not stretch or shorten the
    // limit.
    const double end = world_->time().unscaledTime + seconds;
    // Tested before the time limit, so a condition that comes true on the last step still counts,
    // and one that holds at once needs no step. Conditions that press a button act here, once per
    // frame.
    while (!condition()) {
      // A display that is done ends the wait like a timeout, so the stage reports its usual
      // failure.
      if (world_->time().unscaledTime >= end || stopped()) return false;
      world_->step();
    }
    return true;
  }

  // A headless run has no display and stops only at its time limits.
  bool stopped() const { return o_.display != nullptr && o_.display->done(); }
  bool press(const std::string& widget) { return ui::press(*world_, widget); }
  // Needs a run state in the world. The stages call it only after `signIn` has succeeded.
  RunState& gm() const { return *RunState::instan(*world_); }
  void progress(const std::string& line) const { err_ << "quick: " << line << "\n"; }
  int fail(const std::string& why, int status = 1) const {
    err_ << "skirmish quick: " << why << "\n";
    return status;
  }

  const QuickOptions& o_;
  std::ostream& err_;
  // Null until `open` has made the world, so the other stages must come after it.
  std::unique_ptr<World> world_;
  Balances before_;
  Balances after_;
  nlohmann::json board_;
};

}  // namespace

int runQuick(const QuickOptions& o, std::ostream& out, std::ostream& err) {
  if (const std::string why = refusal(o); !why.empty()) {
    err << "skirmish quick: " << why << "\n";
    return 2;
  }
  return QuickBattle(o, err).run(out);
}

void addQuickCommand(CLI::App& root, int& exitCode, const BackendChoice& backend, const std::string& profile,
                     const std::string& name, DisplaySession& display) {
  // Shared with the callback, which outlives this function and runs during the parse.
  auto options = std::make_shared<QuickOptions>();
  auto hero = std::make_shared<int>(0);
  CLI::App* quick = root.add_subcommand("quick", "one quick battle against bots, from the sign-in back home");
  quick->add_option("--mode", options->mode, "game mode: 0 team fight, 1 capture the flag, 2 robot waves, 3 payload")
      ->capture_default_str();
  auto* heroOption = quick->add_option("--hero", *hero, "hero id 0..8 chosen at home (default: the last one used)");
  quick->add_option("--name", options->name, "display name of a new account (default: Player and four digits)");
  quick->add_option("--profile", options->profile, "profile whose preferences and backend store are used");
  quick->add_option("--seed", options->seed, "seed of the world's random source")->capture_default_str();
  quick->add_flag("--json", options->json, "print one JSON object");
  quick->callback([options, hero, heroOption, &exitCode, &backend, &profile, &name, &display] {
    options->backend = backend;
    // The plain int cannot tell an omitted option from hero 0, so the option's count decides.
    if (heroOption->count() > 0) options->hero = *hero;
    // The root command's profile and name fill in only what was not given to `quick` itself. They
    // are captured by reference because the parse sets them after this registration.
    if (options->profile.empty()) options->profile = profile;
    if (options->name.empty()) options->name = name;
    exitCode = display.run(
        [&](ClientDisplay* shown) {
          // Null when the run is headless. It is set here because the display exists only inside
          // `display.run`.
          options->display = shown;
          return runQuick(*options, std::cout, std::cerr);
        },
        std::cerr);
  });
}

}  // namespace skirmish
