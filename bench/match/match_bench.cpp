// The cost of a match frame: a room of clients on the in-process hub in the team-fight
// arena, every world holding the ten heroes of the battle (the players' and the bots'),
// all stepped once per frame. Reports microseconds per frame of the whole room and heap
// allocations per frame; and whole matches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/sim_command.h"
#include "bench/common/allocation_counter.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "match/match_roster.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/simulation.h"

namespace skirmish {
namespace {

SimulationOptions roomOptions(int clients) {
  SimulationOptions so;
  so.clients = clients;
  auto registry = clientRegistry();
  so.worldOptions = [registry](int i) {
    WorldOptions w;
    w.name = "client" + std::to_string(i);
    w.seed = static_cast<std::uint64_t>(i) + 1;
    w.registry = registry;
    return w;
  };
  return so;
}

// Meets in a room, loads the arena and waits until the battle runs with every hero in.
bool startBattle(Simulation& sim) {
  for (int i = 0; i < sim.size(); ++i) addClientSystems(sim.world(i));
  if (!sim.connectAllToRoom("bench")) return false;
  std::vector<int> actors;
  for (const NetPlayer& p : sim.client(0).players()) actors.push_back(p.actor);
  std::sort(actors.begin(), actors.end());
  for (int i = 0; i < sim.size(); ++i) {
    sim.client(i).setAutomaticallySyncScene(true);
    auto& gm = sim.world(i).createObject("GameManagerAll").addComponent<RunState>();
    gm.autoMatching = true;
    gm.roomActors = actors;
    gm.roomPlayer = actors;
    gm.user.username = sim.world(i).name();
    gm.matchTime[0] = 100000;
  }
  sim.client(0).loadLevel(arenaSceneIndex(GameMode::TeamFight));
  return sim.runUntil(
      [&] {
        for (int i = 0; i < sim.size(); ++i) {
          const ArenaManager* a = ArenaManager::instan(sim.world(i));
          const MatchRoster* r = MatchRoster::instance(sim.world(i));
          if (a == nullptr || !a->startedGame || r == nullptr || r->characters().size() < 10) return false;
        }
        return true;
      },
      120.0);
}

void BM_MatchFrame(benchmark::State& state) {
  Simulation sim(roomOptions(static_cast<int>(state.range(0))));
  if (!startBattle(sim)) {
    state.SkipWithError("the battle did not start");
    return;
  }
  sim.runFor(1.0);
  const long before = bench::allocations();
  for (auto _ : state) sim.step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
  state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MatchFrame)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// Whole mode-0 matches as `skirmish sim` plays them, every world in this process: simulated
// seconds per wall second, and the worlds' phase timings summed per frame of the match.
void BM_WholeMatch(benchmark::State& state) {
  SimOptions options;
  options.clients = static_cast<int>(state.range(0));
  options.json = true;
  options.timings = true;
  double simSeconds = 0.0;
  double wallSeconds = 0.0;
  double frames = 0.0;
  long allocations = 0;
  std::map<std::string, double> us;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    const long before = bench::allocations();
    if (runSim(options, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    allocations += bench::allocations() - before;
    const nlohmann::json report = nlohmann::json::parse(out.str());
    simSeconds += report["sim_seconds"].get<double>();
    wallSeconds += report["wall_seconds"].get<double>();
    frames += report["frames"].get<double>();
    for (const auto& world : report["worlds"]) {
      const nlohmann::json& t = world["timings"];
      for (const char* phase : {"deliver", "physics", "update", "routines", "late"}) {
        us[phase] += t["us_per_frame"][phase].get<double>();
      }
      us["navigation"] += t["animate_us"].value("navigation", 0.0);
      us["animation"] += t["animate_us"].value("animation", 0.0);
    }
    ++options.seed;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["sim_seconds_per_wall_second"] = simSeconds / wallSeconds;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  for (const auto& [phase, total] : us) state.counters[phase + "_us"] = total / runs;
}
BENCHMARK(BM_WholeMatch)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace skirmish
