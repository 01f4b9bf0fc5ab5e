#include "apps/skirmish/sim_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

#include "apps/skirmish/client_setup.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "match/hud.h"
#include "match/match_roster.h"
#include "platform/realtime/simulation.h"

namespace skirmish {

namespace {

// Seconds of match past the configured length that a run may take before it is a failure:
// loading, countdown, time-outs.
constexpr double kSlackSeconds = 120.0;

std::string refusal(const SimOptions& o) {
  if (!isGameMode(o.mode)) return "--mode must be 0..4";
  if (o.clients < 1 || o.clients > 10) return "--clients must be 1..10";
  if (o.mode == static_cast<int>(GameMode::RobotWaves) && o.clients > 5) {
    return "mode 2 takes at most 5 players: all humans play one team against the robots";
  }
  if (o.mode == static_cast<int>(GameMode::Impostor) && o.clients > 1 && o.clients < 3) {
    return "mode 4 needs at least 3 players in a room";
  }
  if (o.matchTime && *o.matchTime <= 0) return "--match-time must be positive";
  return {};
}

// What the lobby writes into the manager before the arena loads.
void prepareMatch(World& world, const SimOptions& o, const std::vector<int>& actors) {
  GameObject& holder = world.createObject("GameManagerAll");
  auto& gm = holder.addComponent<RunState>();
  gm.autoMatching = true;
  gm.roomActors = actors;
  gm.roomPlayer = actors;
  gm.user.team = kTeamAny;
  gm.user.username = world.name();
  gm.user.character_use = world.random().range(0, kHeroCount);
  if (o.matchTime) gm.matchTime[static_cast<std::size_t>(o.mode)] = *o.matchTime;
}

double matchLength(World& world, const SimOptions& o) {
  const RunState* gm = RunState::instan(world);
  return gm != nullptr ? gm->matchTime[static_cast<std::size_t>(o.mode)] : 300.0;
}

// A world keeps the embedded backend unless a server was chosen.
Status addBackend(World& world, const SimOptions& o) {
  return o.backend.url.empty() ? Status::success() : addHttpBackend(world, o.backend);
}

bool ended(World& world) {
  const ArenaManager* arena = ArenaManager::instan(world);
  return arena != nullptr && arena->endGame;
}

nlohmann::json report(World& world) {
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
  w["team_scores"] = {roster != nullptr ? roster->GetTeamScore(kTeamRed) : 0,
                      roster != nullptr ? roster->GetTeamScore(kTeamBlue) : 0};
  w["coins"] = roster != nullptr ? static_cast<int>(roster->GetPlayerCharacter(me)) : 0;
  nlohmann::json list = nlohmann::json::array();
  if (roster != nullptr) {
    for (const RosterEntry& e : roster->characters()) {
      const auto* rec = roster->record(e.playerID());
      const Character* c = e.character();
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
  return w;
}

int finish(const SimOptions& o, std::vector<World*> worlds, double simSeconds, double wallSeconds, std::int64_t frames,
           std::ostream& out, std::ostream& err) {
  nlohmann::json r;
  r["mode"] = o.mode;
  r["seed"] = o.seed;
  r["clients"] = o.clients;
  r["sim_seconds"] = simSeconds;
  r["wall_seconds"] = wallSeconds;
  r["frames"] = frames;
  r["worlds"] = nlohmann::json::array();
  int unfinished = 0;
  for (World* w : worlds) {
    r["worlds"].push_back(report(*w));
    if (!ended(*w)) ++unfinished;
  }
  if (o.json) {
    out << r.dump() << "\n";
  } else {
    for (const auto& w : r["worlds"]) {
      out << "actor " << w["actor"] << (w["master"].get<bool>() ? " (master)" : "") << ": started at "
          << w["battle_started_at"] << " s, ended at " << w["ended_at"] << " s, " << w["result"].get<std::string>()
          << ", coins " << w["coins"] << "\n";
    }
  }
  if (unfinished > 0) {
    err << "skirmish sim: " << unfinished << " of " << worlds.size()
        << " clients did not reach the end of the match in " << simSeconds << " s\n";
    return 1;
  }
  return 0;
}

int runOffline(const SimOptions& o, std::ostream& out, std::ostream& err) {
  WorldOptions options;
  options.name = "client0";
  options.seed = o.seed;
  auto world = makeOfflineWorld(std::move(options));
  if (Status s = addBackend(*world, o); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 2;
  }
  prepareMatch(*world, o, {1});
  const auto started = std::chrono::steady_clock::now();
  if (Status s = world->loadSceneNow(arenaSceneIndex(static_cast<GameMode>(o.mode))); !s) {
    err << "skirmish sim: " << s.error() << "\n";
    return 1;
  }
  world->runUntil([&] { return ended(*world); }, matchLength(*world, o) + kSlackSeconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return finish(o, {world.get()}, world->time().unscaledTime, wall, world->time().frameCount, out, err);
}

int runRoom(const SimOptions& o, std::ostream& out, std::ostream& err) {
  SimulationOptions so;
  so.clients = o.clients;
  so.hub.latencySeconds = o.latencyMs / 1000.0;
  auto registry = clientRegistry();
  so.worldOptions = [&](int i) {
    WorldOptions w;
    w.name = "client" + std::to_string(i);
    w.seed = o.seed * 1000 + static_cast<std::uint64_t>(i);
    w.registry = registry;
    return w;
  };
  Simulation sim(std::move(so));
  for (int i = 0; i < sim.size(); ++i) {
    addClientSystems(sim.world(i));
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
  std::sort(actors.begin(), actors.end());
  std::vector<World*> worlds;
  for (int i = 0; i < sim.size(); ++i) {
    sim.client(i).setAutomaticallySyncScene(true);
    prepareMatch(sim.world(i), o, actors);
    worlds.push_back(&sim.world(i));
  }
  if (!shareTeamWishes(sim)) {
    err << "skirmish sim: the players' team choices did not reach every client\n";
    return 1;
  }
  sim.client(0).loadLevel(arenaSceneIndex(static_cast<GameMode>(o.mode)));
  const double limit = matchLength(sim.world(0), o) + kSlackSeconds;
  sim.runUntil(
      [&] {
        for (World* w : worlds) {
          if (!ended(*w)) return false;
        }
        return true;
      },
      limit);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return finish(o, worlds, sim.world(0).time().unscaledTime, wall, sim.world(0).time().frameCount, out, err);
}

}  // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
  if (const std::string why = refusal(o); !why.empty()) {
    err << "skirmish sim: " << why << "\n";
    return 2;
  }
  return o.clients == 1 ? runOffline(o, out, err) : runRoom(o, out, err);
}

void addSimCommand(CLI::App& root, int& exitCode, const BackendChoice& backend) {
  auto options = std::make_shared<SimOptions>();
  auto matchTime = std::make_shared<int>(0);
  CLI::App* sim = root.add_subcommand("sim", "run whole headless matches and report them");
  sim->add_option("--mode", options->mode, "game mode 0..4")->capture_default_str();
  sim->add_option("--clients", options->clients, "1: the offline quick battle; 2..10: a room on the in-process hub")
      ->capture_default_str();
  sim->add_option("--seed", options->seed, "seed of the worlds' random sources")->capture_default_str();
  auto* mt = sim->add_option("--match-time", *matchTime, "match length in seconds (default: the configuration's)");
  sim->add_option("--latency-ms", options->latencyMs, "one-way latency of every link")->capture_default_str();
  sim->add_flag("--json", options->json, "print one JSON object");
  sim->callback([options, matchTime, mt, &exitCode, &backend] {
    if (mt->count() > 0) options->matchTime = *matchTime;
    options->backend = backend;
    exitCode = runSim(*options, std::cout, std::cerr);
  });
}

void addQuickCommand(CLI::App& root, int& exitCode, const BackendChoice& backend) {
  auto options = std::make_shared<SimOptions>();
  CLI::App* quick = root.add_subcommand("quick", "one headless quick battle against bots, offline");
  quick->add_option("--mode", options->mode, "game mode 0..4")->capture_default_str();
  quick->add_option("--seed", options->seed, "seed of the world's random source")->capture_default_str();
  quick->add_flag("--json", options->json, "print one JSON object");
  quick->callback([options, &exitCode, &backend] {
    options->backend = backend;
    exitCode = runSim(*options, std::cout, std::cerr);
  });
}

}  // namespace skirmish
