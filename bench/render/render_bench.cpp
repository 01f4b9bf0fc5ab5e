// Frames per second of the client in a window: the offline team-fight battle drawn from
// the first-person camera at 1280 x 720 (under Xvfb, Mesa's llvmpipe draws on the CPU).
// One frame is the whole client frame: the match, then the 3D pass and the HUD.
// Needs a display: scripts/bench starts Xvfb for it when none is named.
#include <benchmark/benchmark.h>

#include "apps/skirmish/client_display.h"
#include "apps/skirmish/client_setup.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"

namespace skirmish {
namespace {

void BM_ArenaFromFirstPerson(benchmark::State& state) {
  DisplayOptions options{.camera = "CamFPS", .width = 1280, .height = 720};
  auto display = ClientDisplay::open(options);
  if (!display) {
    state.SkipWithError(("no window: " + display.error()).c_str());
    return;
  }
  auto world = makeOfflineWorld(WorldOptions{.name = "bench"}, {.display = display.value().get()});
  auto& run = world->createObject("GameManagerAll").addComponent<RunState>();
  run.autoMatching = true;
  run.roomActors = {1};
  run.roomPlayer = {1};
  run.matchTime[0] = 100000;
  if (!world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok() ||
      !world->runUntil([&] { return ArenaManager::instan(*world)->battleStartedAt() >= 0.0; }, 60.0)) {
    state.SkipWithError("the battle did not start");
    return;
  }
  world->runFor(3.0);  // the heroes out of their spawn rows
  for (auto _ : state) world->step();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArenaFromFirstPerson)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace skirmish
