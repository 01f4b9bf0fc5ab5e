/*
 * Plays a match to its end and reports what each world saw of it. runSim checks the options, makes
 * the run's store and takes one of three paths: one offline world, several worlds on an in-process
 * hub, or one networked world on the real clock. Each path builds and signs in its worlds, gives
 * them a RunState, has the arena loaded and steps until the match is over or a limit passes. All
 * three end in summarize and finish, which give the exit code: 0 for a finished run, 1 when the
 * match failed or fell short, 2 when the options or the setup were refused.
 */
#include "apps/skirmish/sim_command.h"

#include <unistd.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>

#include "apps/skirmish/client_display.h"
#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/room_meeting.h"
#include "apps/skirmish/sim_backend.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "match/coin_end_game.h"
#include "match/hud.h"
#include "match/match_roster.h"
#include "match/mode_hooks.h"
#include "platform/realtime/enet_transport.h"
#include "platform/realtime/simulation.h"
#include "platform/ui.h"

namespace skirmish {

namespace {

// Seconds of match past the configured length that a run may take before it is a failure:
// loading, countdown, time-outs.
constexpr double kSlackSeconds = 120.0;
// How long an online client waits for the room to fill, in real seconds.
constexpr double kMeetSeconds = 60.0;
// The longest the master stays in the room after its own match end, in real seconds, while the
// others are still there.
constexpr double kMasterLingerSeconds = 10.0;
// How long an online client waits for its payment's answer after the match, in real
// seconds: the retries of a lost reply included.
constexpr double kPaySeconds = 60.0;

bool online(const SimOptions& o) { return !o.rooms.empty(); }

// Returns the first reason found, or an empty string to accept. The endpoint is parsed here so
// that makeOnlineWorld can take the parsed value without checking it again.
std::string onlineRefusal(const SimOptions& o) {
  if (o.clientsGiven) return "--clients is refused with --rooms: one online client plays per process";
  if (o.latencyMs != 0) return "--latency-ms is for the in-process hub; the network has its own";
  if (o.room.empty()) return "--rooms needs --room NAME";
  if (auto endpoint = parseEndpoint(o.rooms); !endpoint) return "--rooms: " + endpoint.error();
  return {};
}

// An empty result accepts the options. The mode is checked first because later code uses it as an
// index into the match times.
std::string refusal(const SimOptions& o) {
  if (!isGameMode(o.mode)) return "--mode must be 0..4";
  if (online(o)) {
    if (std::string why = onlineRefusal(o); !why.empty()) return why;
  } else if (!o.room.empty()) {
    return "--room needs --rooms HOST:PORT";
  }
  // The same limits apply to both kinds of run, but the number comes from a different option, so
  // the message has to name the one the user typed.
  const int players = online(o) ? o.players : o.clients;
  const std::string option = online(o) ? "--players" : "--clients";
  if (players < 1 || players > 10) return option + " must be 1..10";
  if (o.mode == static_cast<int>(GameMode::RobotWaves) && players > 5) {
    return "mode 2 takes at most 5 players: all humans play one team against the robots";
  }
  // A single player passes here, 2 are refused and 3 are accepted.
  if (o.mode == static_cast<int>(GameMode::Impostor) && players > 1 && players < 3) {
    return "mode 4 needs at least 3 players in a room";
  }
  if (o.matchTime && *o.matchTime <= 0) return "--match-time must be positive";
  return {};
}

// What the lobby writes into the manager before the arena loads.
void prepareMatch(World& world, const SimOptions& o, const std::vector<int>& actors) {
  // This has to come before the arena loads and before matchLength is asked, since both the length
  // and the payment state are read from this RunState.
  GameObject& holder = world.createObject("GameManagerAll");
  auto& gm = holder.addComponent<RunState>();
  gm.autoMatching = !o.noBots;
  gm.roomActors = actors;
  gm.roomPlayer = actors;
  gm.user.team = kTeamAny;
  gm.user.username = world.name();
  gm.user.character_use = world.random().range(0, kHeroCount);
  // Overrides the length of the played mode alone; without --match-time the configured value
  // stays.
  if (o.matchTime) gm.matchTime[static_cast<std::size_t>(o.mode)] = *o.matchTime;
}

// Used for the run's limit: a match time of 60 gives 60 + 120 = 180 seconds before the run is
// given up. The 300 stands in when the world has no RunState.
double matchLength(World& world, const SimOptions& o) {
  const RunState* gm = RunState::instan(world);
  return gm != nullptr ? gm->matchTime[static_cast<std::size_t>(o.mode)] : 300.0;
}

// A world keeps the embedded backend on the run's store unless a server was chosen; either
// way it signs in.
Status addBackend(World& world, const SimOptions& o) {
  // Call this once the client systems are in the world, because the sign-in looks up a
  // BackendClient and fails when there is none.
  if (!o.backend.url.empty()) {
    if (Status s = addHttpBackend(world, o.backend); !s) return s;
  }
  return signInByDeviceId(world);
}

// Every world of a run gets the same store file, so their accounts share one backend. The
// autopilot flag is the reverse of --idle-humans.
ClientProfile simProfile(const SimOptions& o, const std::filesystem::path& store, ClientDisplay* display) {
  return {.storeFile = store, .backend = o.backend, .display = display, .autopilot = !o.idleHumans};
}

// The match's end on this client: its results show (a deploy stops the match first, and
// ends it seconds later).
bool ended(World& world) {
  // endedAt is negative until the end is known, so a missing arena and a running match both give
  // false.
  const ArenaManager* arena = ArenaManager::instan(world);
  return arena != nullptr && arena->endedAt() >= 0.0;
}

// The go-home button shows: the match ended, or it was left (the master or the server went).
bool wentHome(World& world) {
  const Hud* gui = Hud::instan(world);
  const GameObject* button = gui != nullptr ? gui->goHomeButton.get() : nullptr;
  return button != nullptr && button->activeSelf();
}

// A run stopped this way leaves its loop early, and finish does not count its unfinished worlds as
// a failure.
bool stoppedByDisplay(const SimOptions& o) { return o.display != nullptr && o.display->done(); }

// How this world's match was decided and when: by the mode's own rules, else by its clock
// running out; null while neither has happened.
void addOutcome(World& world, const ArenaManager* arena, nlohmann::json& w) {
  // The mode's decision wins over the clock: only when it names nothing and timeUpAt is 0 or more
  // does the outcome become "time". With neither, both fields are null.
  const ModeHooks* rules = ModeHooks::of(world);
  ModeHooks::Decision decided = rules != nullptr ? rules->decision() : ModeHooks::Decision{};
  if (decided.by.empty() && arena != nullptr && arena->timeUpAt() >= 0.0) decided = {"time", arena->timeUpAt()};
  w["ended_by"] = decided.by.empty() ? nlohmann::json(nullptr) : nlohmann::json(decided.by);
  w["decided_at"] = decided.by.empty() ? nlohmann::json(nullptr) : nlohmann::json(decided.at);
  w["mode_state"] = rules != nullptr ? rules->reportState() : nlohmann::json(nullptr);
}

// Tells whether there is still something to wait for. None and Pending keep the wait going, and
// any other state ends it, even one that is not Paid. A world without a RunState has no payment to
// wait for and counts as answered.
bool paymentAnswered(World& world) {
  const RunState* gm = RunState::instan(world);
  if (gm == nullptr) return true;
  const RunState::MatchPayment p = gm->matchPayment();
  return p != RunState::MatchPayment::None && p != RunState::MatchPayment::Pending;
}

// Stricter than paymentAnswered: an answer other than Paid ends the wait but is reported as
// unpaid, and a missing RunState is unpaid too.
bool paid(World& world) {
  const RunState* gm = RunState::instan(world);
  return gm != nullptr && gm->matchPayment() == RunState::MatchPayment::Paid;
}

// The player takes the coins as soon as the panel offers them; done once the backend has
// answered the payment.
bool collected(World& world) {
  // This condition has a side effect: each poll presses the button again and ignores the result,
  // so the caller need not know when the panel appears.
  ui::press(world, "CollectCoin");
  return ended(world) && paymentAnswered(world);
}

nlohmann::json ignoredReport(World& world) {
  nlohmann::json ignored = nlohmann::json::array();
  if (const ArenaManager* arena = ArenaManager::instan(world)) {
    for (const IgnoredEvent& e : arena->ignoredAfterEnd()) {
      ignored.push_back({{"kind", e.kind}, {"player_id", e.playerID}, {"by", e.by}, {"amount", e.amount}});
    }
  }
  return ignored;
}

}  // namespace

// Reads the world as it is at the moment of the call. Any of the arena, roster, HUD or coin panel
// may be absent, for instance when the match never loaded; the fields then fall back to -1, 0,
// false or an empty text, so the report keeps the same keys.
nlohmann::json matchReport(World& world) {
  nlohmann::json w;
  const ArenaManager* arena = ArenaManager::instan(world);
  const MatchRoster* roster = MatchRoster::instance(world);
  const Hud* gui = Hud::instan(world);
  const int actor = arena != nullptr ? arena->localActor() : -1;
  const PlayerId me = humanPlayerId(actor);
  w["actor"] = actor;
  w["master"] = arena != nullptr && arena->isMaster();
  w["player_id"] = me;
  w["team"] = arena != nullptr ? arena->playerTeam : -1;
  w["battle_started_at"] = arena != nullptr ? arena->battleStartedAt() : -1.0;
  w["ended_at"] = arena != nullptr ? arena->endedAt() : -1.0;
  w["result"] = gui != nullptr ? gui->resultText() : "";
  addOutcome(world, arena, w);
  w["went_home"] = wentHome(world);
  w["team_scores"] = {roster != nullptr ? roster->GetTeamScore(kTeamRed) : 0,
                      roster != nullptr ? roster->GetTeamScore(kTeamBlue) : 0};
  const CoinEndGame* coins = CoinEndGame::instan(world);
  w["coins"] = coins != nullptr ? static_cast<int>(coins->coinRecevie) : 0;
  w["paid"] = paid(world);
  nlohmann::json list = nlohmann::json::array();
  if (roster != nullptr) {
    for (const RosterEntry& e : roster->characters()) {
      // The record and the character are looked up separately and either may be null, so each has
      // its own fallback below.
      const auto* rec = roster->record(e.playerID());
      const Character* c = e.character();
      // Without a character the hero is -1 and the bot flag is taken from the id: 20 and above
      // count as bots, so 21 gives true and 3 gives false.
      list.push_back({{"player_id", e.playerID()},
                      {"name", e.characterName()},
                      {"team", e.team()},
                      {"hero_id", c != nullptr ? c->heroID : -1},
                      {"bot", c != nullptr ? c->isBot || c->isROBOT : e.playerID() >= 20},
                      {"kill", rec != nullptr ? rec->kill : 0},
                      {"deaths", rec != nullptr ? rec->deaths : 0},
                      {"damage", rec != nullptr ? rec->damage : 0.0f}});
    }
  }
  w["roster"] = list;
  w["ignored_after_end"] = ignoredReport(world);
  return w;
}

namespace {

// Each world's report, taken when its results show (the board and the coins are settled
// then): the first player to collect leaves the room, which takes its heroes from every
// world, and its own actor number. Only the events dropped after the end are read at the
// run's end, as the shots still on their way then arrive later.
using Reports = std::map<const World*, nlohmann::json>;

// The report must be taken before collected() runs, because its press can make the player leave
// the room. The contains check keeps the first snapshot when later polls come through here again.
bool settled(World& world, Reports& reports) {
  if (!reports.contains(&world) && ended(world)) reports[&world] = matchReport(world);
  return collected(world);
}

// Microseconds per frame of each phase, and of each system's deliver and animate shares.
nlohmann::json timingsReport(const World& world) {
  const FrameTimings& t = world.timings();
  nlohmann::json phases;
  for (int p = 0; p < FrameTimings::kPhaseCount; ++p) {
    const auto phase = static_cast<FrameTimings::Phase>(p);
    phases[std::string(FrameTimings::phaseName(phase))] = t.perFrameUs(phase);
  }
  // Created as objects because value() throws on a null json, and so that a world with no systems
  // still reports {}.
  nlohmann::json deliver = nlohmann::json::object();
  nlohmann::json animate = nlohmann::json::object();
  for (const FrameTimings::SystemShare& s : t.systems()) {
    // Systems that share a name are added together: two of them at 3 and 4 us give one entry of 7.
    // The text output in printTimings lists them one by one instead.
    deliver[s.name] = deliver.value(s.name, 0.0) + t.perFrameUs(s.deliver);
    animate[s.name] = animate.value(s.name, 0.0) + t.perFrameUs(s.animate);
  }
  return {{"frames", t.frames()}, {"us_per_frame", phases}, {"deliver_us", deliver}, {"animate_us", animate}};
}

void printTimings(const World& world, std::ostream& out) {
  const FrameTimings& t = world.timings();
  out << world.name() << " timings over " << t.frames() << " frames, us per frame:";
  for (int p = 0; p < FrameTimings::kPhaseCount; ++p) {
    const auto phase = static_cast<FrameTimings::Phase>(p);
    out << " " << FrameTimings::phaseName(phase) << " " << t.perFrameUs(phase);
  }
  out << "\n  deliver:";
  for (const FrameTimings::SystemShare& s : t.systems()) out << " " << s.name << " " << t.perFrameUs(s.deliver);
  out << "\n  animate:";
  for (const FrameTimings::SystemShare& s : t.systems()) out << " " << s.name << " " << t.perFrameUs(s.animate);
  out << "\n";
}

// The report of the worlds as they are now; `unfinished` counts those short of the end.
struct Summary {
  nlohmann::json json;
  int unfinished = 0;
  std::size_t clients = 0;
  double simSeconds = 0.0;
  std::string timingsText;  // the phase timings of every world, for the text report
};

// Works with or without snapshots: a world found in `reports` uses its stored report, and any
// other is read now. The online path passes no snapshots and so gets the live state.
Summary summarize(const SimOptions& o, const std::vector<World*>& worlds, const Reports& reports, double simSeconds,
                  double wallSeconds, std::int64_t frames) {
  Summary s;
  nlohmann::json& r = s.json;
  r["mode"] = o.mode;
  r["seed"] = o.seed;
  // This is the number of players asked for, not of worlds here: an online run with --players 4
  // reports 4 clients but has one entry in "worlds".
  r["clients"] = online(o) ? o.players : o.clients;
  if (online(o)) r["room"] = o.room;
  r["sim_seconds"] = simSeconds;
  r["wall_seconds"] = wallSeconds;
  r["frames"] = frames;
  r["worlds"] = nlohmann::json::array();
  for (World* w : worlds) {
    auto taken = reports.find(w);
    r["worlds"].push_back(taken != reports.end() ? taken->second : matchReport(*w));
    // These two go on changing after the snapshot, so they are read again and replace the stored
    // values.
    r["worlds"].back()["paid"] = paid(*w);
    r["worlds"].back()["ignored_after_end"] = ignoredReport(*w);
    if (o.timings) r["worlds"].back()["timings"] = timingsReport(*w);
    // Counted from the world's present state, not from whether a snapshot exists.
    if (!ended(*w)) ++s.unfinished;
  }
  s.clients = worlds.size();
  s.simSeconds = simSeconds;
  if (o.timings) {
    std::ostringstream text;
    for (const World* w : worlds) printTimings(*w, text);
    s.timingsText = text.str();
  }
  return s;
}

// The report is printed before the verdict, so a run that fell short still leaves its figures on
// `out`, while the complaint goes to `err`.
int finish(const SimOptions& o, const Summary& s, std::ostream& out, std::ostream& err) {
  if (o.json) {
    out << s.json.dump() << "\n";
  } else {
    for (const auto& w : s.json["worlds"]) {
      out << "actor " << w["actor"] << (w["master"].get<bool>() ? " (master)" : "") << ": started at "
          << w["battle_started_at"] << " s, ended at " << w["ended_at"] << " s, " << w["result"].get<std::string>()
          << ", coins " << w["coins"] << (w["paid"].get<bool>() ? " paid" : " unpaid") << "\n";
    }
    out << s.timingsText;
  }
  if (s.unfinished > 0 && !stoppedByDisplay(o)) {
    err << "skirmish sim: " << s.unfinished << " of " << s.clients << " clients did not reach the end of the match in "
        << s.simSeconds << " s\n";
    return 1;
  }
  return 0;
}

// Runs on simulated time, so the limit below is in game seconds and the wall time is measured
// apart from it.
int runOffline(const SimOptions& o, const std::filesystem::path& store, std::ostream& out, std::ostream& err) {
  WorldOptions options;
  options.name = "client0";
  options.seed = o.seed;
  auto world = makeOfflineWorld(std::move(options), simProfile(o, store, o.display));
  if (Status s = addBackend(*world, o); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 2;
  }
  // There is no room to hand out actor numbers, so the lone player is given actor 1.
  prepareMatch(*world, o, {1});
  const auto started = std::chrono::steady_clock::now();
  if (Status s = world->loadSceneNow(arenaSceneIndex(static_cast<GameMode>(o.mode))); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 1;
  }
  Reports reports;
  // The result of runUntil is not needed: summarize finds out for itself whether the match ended.
  // settled comes first so that a match ending in the same poll as a display stop still gets its
  // snapshot.
  world->runUntil([&] { return settled(*world, reports) || stoppedByDisplay(o); },
                  matchLength(*world, o) + kSlackSeconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return finish(o, summarize(o, {world.get()}, reports, world->time().unscaledTime, wall, world->time().frameCount),
                out, err);
}

// Keeps all clients in one process, stepped together. The order matters: systems and sign-in, then
// the room, then a RunState for each world from the full list of actors, then the team wishes, and
// the arena last.
int runRoom(const SimOptions& o, const std::filesystem::path& store, std::ostream& out, std::ostream& err) {
  SimulationOptions so;
  so.clients = o.clients;
  // Milliseconds to seconds: 50 becomes 0.05.
  so.hub.latencySeconds = o.latencyMs / 1000.0;
  // Standard output carries the report alone: the room core's warnings go with the worlds' log.
  so.hub.log = std::make_shared<spdlog::logger>("rooms", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  // One registry is shared by all the worlds. It is declared before `sim` because the lambda below
  // holds it by reference.
  auto registry = clientRegistry();
  so.worldOptions = [&](int i) {
    WorldOptions w;
    w.name = "client" + std::to_string(i);
    // Gives each client its own random sequence that repeats from run to run: seed 7 gives client
    // 2 the seed 7002. With at most 10 clients, neighbouring run seeds do not overlap.
    w.seed = o.seed * 1000 + static_cast<std::uint64_t>(i);
    w.registry = registry;
    return w;
  };
  Simulation sim(std::move(so));
  for (int i = 0; i < sim.size(); ++i) {
    // A display can show one world, so it goes to client 0 and the others get null.
    addClientSystems(sim.world(i), simProfile(o, store, i == 0 ? o.display : nullptr));
    if (Status s = addBackend(sim.world(i), o); !s) {
      err << "skirmish sim: " << s.error() << "\n";
      return 2;
    }
  }
  const auto started = std::chrono::steady_clock::now();
  if (!sim.connectAllToRoom("sim-" + std::to_string(o.seed))) {
    err << "skirmish sim: the clients could not meet in one room\n";
    return 1;
  }
  std::vector<int> actors;
  for (const NetPlayer& p : sim.client(0).players()) actors.push_back(p.actor);
  // Sorted as in RoomMeeting, so the match gets the same order of actors whichever way the room
  // was met.
  std::sort(actors.begin(), actors.end());
  std::vector<World*> worlds;
  for (int i = 0; i < sim.size(); ++i) {
    // Must be on before client 0 loads the level below, since the other clients reach the arena by
    // following its scene.
    sim.client(i).setAutomaticallySyncScene(true);
    prepareMatch(sim.world(i), o, actors);
    worlds.push_back(&sim.world(i));
  }
  if (!shareTeamWishes(sim)) {
    err << "skirmish sim: the players' team choices did not reach every client\n";
    return 1;
  }
  sim.client(0).loadLevel(arenaSceneIndex(static_cast<GameMode>(o.mode)));
  // World 0 stands for all: prepareMatch gave every world the same options.
  const double limit = matchLength(sim.world(0), o) + kSlackSeconds;
  Reports reports;
  sim.runUntil(
      [&] {
        if (stoppedByDisplay(o)) return true;
        bool all = true;
        // settled stands left of && on purpose. The other way round, the first unsettled world
        // would keep the later ones from taking their snapshot and pressing collect in this poll.
        for (World* w : worlds) all = settled(*w, reports) && all;
        return all;
      },
      limit);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return finish(o,
                summarize(o, worlds, reports, sim.world(0).time().unscaledTime, wall, sim.world(0).time().frameCount),
                out, err);
}

// Steps the world on the real clock at 60 frames a second until the condition holds or
// `maxSeconds` passed; true if it held.
bool runRealTime(World& world, const std::function<bool()>& condition, double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  // One sixtieth of a second in the clock's own ticks, about 16.7 ms.
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  auto last = Clock::now();
  // The condition is tested before the deadline, so one that comes true in the last step still
  // counts as held.
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    // Counted from the last actual wake-up, so lost time is not caught up: after waking at 20 ms
    // the next frame is due at about 36.7 ms, not at 33.3.
    std::this_thread::sleep_until(last + frame);
    const auto now = Clock::now();
    // A stall is not replayed at once: the game would see one huge frame.
    world.step(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
    last = now;
  }
  return true;
}

// Expects options that refusal() has accepted; the endpoint is unwrapped below without a check.
std::unique_ptr<World> makeOnlineWorld(const SimOptions& o, const std::filesystem::path& store) {
  // Players on one machine are usually started with the same options, so the process id sets their
  // names and seeds apart: seed 1 and pid 500 give 1000503. Online runs therefore do not repeat
  // from the seed alone.
  const auto pid = static_cast<std::uint64_t>(getpid());
  WorldOptions options;
  options.name = "player" + std::to_string(pid);
  options.seed = o.seed * 1000003 + pid;
  options.registry = clientRegistry();
  options.clock = std::make_unique<RealClock>();
  auto world = std::make_unique<World>(std::move(options));
  RealtimeSettings settings;
  settings.nickname = world->name();
  EnetClientOptions link;
  link.server = parseEndpoint(o.rooms).value();
  auto& net = RealtimeClient::addTo(*world, std::make_unique<EnetClientTransport>(std::move(link)), settings);
  net.setAutomaticallySyncScene(true);
  addClientSystems(*world, simProfile(o, store, nullptr));
  return world;
}

// Goes through fixed stages on the real clock: meet, play, report, linger as master, collect. The
// summary is taken in the middle, and just its payment flag is brought up to date afterwards.
int runOnline(const SimOptions& o, const std::filesystem::path& store, std::ostream& out, std::ostream& err) {
  auto world = makeOnlineWorld(o, store);
  if (Status s = addBackend(*world, o); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 2;
  }
  RealtimeClient& net = *world->system<RealtimeClient>();
  bool loadArena = false;
  // The callback runs inside a network delivery, so it prepares the match and merely notes who is
  // to load the arena; the load follows once the loop has returned. `meeting` is declared after
  // `world` and so is destroyed first, which its destructor needs to remove itself from `net`.
  RoomMeeting meeting(net, o.room, o.players, [&](const std::vector<int>& actors) {
    prepareMatch(*world, o, actors);
    loadArena = net.isMasterClient();
  });
  if (Status s = meeting.start(); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  // A problem also ends the wait, so `met` means that the waiting stopped before the time limit,
  // not that the room filled.
  const bool met = runRealTime(
      *world, [&] { return meeting.ready() || !meeting.problem().empty(); }, kMeetSeconds);
  // Both failures end here: with `met` true the meeting's own reason is printed, otherwise the
  // time ran out with too few players.
  if (!meeting.problem().empty() || !met) {
    err << "skirmish sim: "
        << (met ? meeting.problem()
                : "room '" + o.room + "' did not hold " + std::to_string(o.players) + " players within 60 s")
        << "\n";
    return 1;
  }
  // The master loads the arena; the others follow its scene.
  if (loadArena) net.loadLevel(arenaSceneIndex(static_cast<GameMode>(o.mode)));
  // Going home is accepted as well, since a match that was left never sets its end; finish then
  // reports it as unfinished.
  runRealTime(
      *world, [&] { return ended(*world) || wentHome(*world); }, matchLength(*world, o) + kSlackSeconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The report is of the match's end; then the master stays until the others have seen the
  // end too, as its leaving would send them home.
  Summary summary = summarize(o, {world.get()}, {}, world->time().unscaledTime, wall, world->time().frameCount);
  // The count includes this client, so 1 means that the others have gone. A client that is not the
  // master skips the wait.
  if (ended(*world) && net.isMasterClient()) {
    runRealTime(
        *world, [&] { return net.roomPlayerCount() <= 1; }, kMasterLingerSeconds);
  }
  // Collecting leaves the room, so it waits for the report and the master's lingering.
  if (ended(*world)) {
    runRealTime(
        *world, [&] { return collected(*world); }, kPaySeconds);
    // The summary was taken before the coins were collected, so its flag is out of date by now. An
    // online run has one world, which makes back() the right entry.
    summary.json["worlds"].back()["paid"] = paid(*world);
  }
  return finish(o, summary, out, err);
}

}  // namespace

std::string simRefusal(const SimOptions& o) { return refusal(o); }

// The store outlives the chosen path, whose worlds are gone by the time it returns, so the folder
// is removed after the last use of its file.
int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
  if (const std::string why = refusal(o); !why.empty()) {
    err << "skirmish sim: " << why << "\n";
    return 2;
  }
  auto store = TemporaryStore::make();
  if (!store) {
    err << "skirmish sim: " << store.error() << "\n";
    return 2;
  }
  const std::filesystem::path file = store.value().file();
  if (online(o)) return runOnline(o, file, out, err);
  // One client needs no room and plays offline; 2 to 10 meet on the hub.
  return o.clients == 1 ? runOffline(o, file, out, err) : runRoom(o, file, out, err);
}

// The callback runs during parsing, after this function has returned. The options are therefore
// held by shared pointers, while `exitCode`, `backend` and `display` are captured by reference and
// must outlive the parse.
void addSimCommand(CLI::App& root, int& exitCode, const BackendChoice& backend, DisplaySession& display) {
  auto options = std::make_shared<SimOptions>();
  // Parsed apart from the options so that their optional stays empty unless the flag is given; the
  // 0 here is never used as a length.
  auto matchTime = std::make_shared<int>(0);
  CLI::App* sim = root.add_subcommand("sim", "run whole headless matches and report them");
  sim->add_option("--mode", options->mode, "game mode 0..4")->capture_default_str();
  auto* clients =
      sim->add_option("--clients", options->clients, "1: the offline quick battle; 2..10: a room on the in-process hub")
          ->capture_default_str();
  sim->add_option("--seed", options->seed, "seed of the worlds' random sources")->capture_default_str();
  auto* mt = sim->add_option("--match-time", *matchTime, "match length in seconds (default: the configuration's)");
  sim->add_option("--latency-ms", options->latencyMs, "one-way latency of every link")->capture_default_str();
  sim->add_flag("--json", options->json, "print one JSON object");
  sim->add_option("--rooms", options->rooms,
                  "HOST:PORT of a room server: this process plays one online client on the real clock");
  sim->add_option("--room", options->room, "with --rooms: the room to join, created when missing");
  sim->add_option("--players", options->players, "with --rooms: players the room waits for (60 s at most)")
      ->capture_default_str();
  sim->add_flag("--timings", options->timings, "report the wall time of each phase of the frame, per world");
  sim->add_flag("--idle-humans", options->idleHumans,
                "the human players stand still (by default the autopilot plays them through the HUD)");
  sim->add_flag("--no-bots", options->noBots, "auto matching off: no bots fill the teams (robots still come)");
  sim->callback([options, matchTime, mt, clients, &exitCode, &backend, &display] {
    // An explicit --match-time 0 is passed on too, and refusal() then rejects it.
    if (mt->count() > 0) options->matchTime = *matchTime;
    options->backend = backend;
    // The value alone cannot tell a typed --clients from its default, and onlineRefusal has to
    // know.
    options->clientsGiven = clients->count() > 0;
    // The display decides how the run is carried out and hands over the screen to use, or null for
    // none.
    exitCode = display.run(
        [&](ClientDisplay* shown) {
          options->display = shown;
          return runSim(*options, std::cout, std::cerr);
        },
        std::cerr);
  });
}

}  // namespace skirmish
