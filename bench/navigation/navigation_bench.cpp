/*
 * Measures how long navmesh builds and crowd updates take, on a synthetic box arena and on the
 * game's own scenes. Each benchmark sets up a world, adds physics and navigation, puts the
 * geometry in, and only then enters the timed loop. Inside the loop a steady clock is read around
 * the one navigation call of interest, and the sum divided by the number of passes becomes a
 * counter. The framework's own time for a pass also covers the bookkeeping around that call, so
 * the counters are the figures to compare.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "apps/skirmish/client_setup.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui.h"

namespace skirmish {
namespace {

// An arena-sized map: a 120 × 120 floor with a grid of boxes for cover.
void buildArena(World& world) {
  auto box = [&](const Vec3& at, const Vec3& size) {
    GameObject& o = world.createObject("Box");
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setSize(size);
  };
  // The floor is 1 thick and centred at -0.5, so its top lies at y = 0, the height the agents are
  // placed at.
  box(Vec3(0.0f, -0.5f, 0.0f), Vec3(120.0f, 1.0f, 120.0f));
  for (int x = -5; x <= 5; ++x) {
    for (int z = -5; z <= 5; ++z) {
      // Keeps the cells whose indices add up to an even number, a checkerboard: 61 of the 121
      // cells get a box and walkable lanes stay open between them. For example (1, 1) is kept and
      // (1, 2) is skipped.
      if ((x + z) % 2 != 0) continue;
      box(Vec3(x * 10.0f, 1.0f, z * 10.0f), Vec3(3.0f, 2.0f + static_cast<float>((x * z) % 3), 3.0f));
    }
  }
}

void BM_NavMeshBuild(benchmark::State& state) {
  World world;
  addPhysics(world);
  NavigationWorld& nav = addNavigation(world, NavigationOptions{.cacheFolder = {}});
  buildArena(world);
  double ms = 0.0;
  std::int64_t builds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!nav.build(NavMeshSettings{}).ok()) state.SkipWithError("build failed");
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++builds;
  }
  // The divisor is at least 1, so a run that ended before its first pass reports 0 instead of
  // dividing by zero.
  state.counters["navmesh_build_ms"] = ms / static_cast<double>(std::max<std::int64_t>(builds, 1));
  state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

// The game's own arenas, by build index 2..6, with the settings of each scene and no user
// cache: `baked` as on a first run (the content tools' meshes), or built from the geometry.
void arenaNavMesh(benchmark::State& state, bool baked) {
  WorldOptions options;
  options.name = "bench";
  options.registry = clientRegistry();
  World world(std::move(options));
  RealtimeClient::addTo(world, nullptr).setOfflineMode(true);
  addPhysics(world);
  NavigationOptions navOptions{.cacheFolder = {}};
  // Only the from-geometry case clears the folder. The first-run case leaves the default in place,
  // so that build() can load a baked mesh.
  if (!baked) navOptions.bakedFolder = std::filesystem::path();
  NavigationWorld& nav = addNavigation(world, std::move(navOptions));
  addAnimation(world);
  ui::addUi(world);
  addAudio(world);
  if (!world.loadSceneNow(static_cast<int>(state.range(0))).ok()) {
    state.SkipWithError("the arena did not load");
    return;
  }
  // The scene's own surface decides the build settings, so this can only be read after the load. A
  // scene without one is built with the defaults.
  const NavMeshSurface* surface = world.findObjectOfType<NavMeshSurface>();
  const NavMeshSettings settings = surface != nullptr ? surface->settings() : NavMeshSettings{};
  double ms = 0.0;
  std::int64_t builds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!nav.build(settings).ok()) state.SkipWithError("build failed");
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++builds;
  }
  // Asked after the loop because it tells how the mesh was obtained by build(). Without this
  // check, a mesh computed from geometry would be reported as a first-run figure.
  if (baked && !nav.loadedFromCache()) state.SkipWithError("no baked mesh for this arena: run scripts/bake-navmesh");
  state.SetLabel(world.sceneName());
  state.counters["navmesh_build_ms"] = ms / static_cast<double>(std::max<std::int64_t>(builds, 1));
  state.counters["polygons"] = nav.polygonCount();
}
void BM_ArenaNavMeshFirstRun(benchmark::State& state) { arenaNavMesh(state, true); }
void BM_ArenaNavMeshBuild(benchmark::State& state) { arenaNavMesh(state, false); }
// One case for each build index from 2 to 6; the label set in arenaNavMesh shows which scene it
// was.
BENCHMARK(BM_ArenaNavMeshFirstRun)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaNavMeshBuild)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdateTenAgents(benchmark::State& state) {
  World world;
  addPhysics(world);
  NavigationWorld& nav = addNavigation(world, NavigationOptions{.cacheFolder = {}});
  buildArena(world);
  if (!nav.build(NavMeshSettings{}).ok()) {
    state.SkipWithError("build failed");
    return;
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 10; ++i) {
    GameObject& o = world.createObject("Bot");
    o.transform().setPosition(Vec3(-50.0f + 4.0f * static_cast<float>(i), 0.0f, -50.0f));
    agents.push_back(&o.addComponent<NavMeshAgent>());
  }
  const float dt = 1.0f / 60.0f;
  double micros = 0.0;
  std::int64_t updates = 0;
  for (auto _ : state) {
    // New goals now and then keep paths being planned as in a match.
    if (updates % 120 == 0) {
      for (std::size_t i = 0; i < agents.size(); ++i) {
        const float a = static_cast<float>(updates / 120 + static_cast<std::int64_t>(i));
        agents[i]->setDestination(Vec3(45.0f * std::cos(a), 0.0f, 45.0f * std::sin(a)));
      }
    }
    // The clock starts after the goals are handed out, so the counter holds the cost of animate()
    // and not that of the setDestination() calls.
    const auto start = std::chrono::steady_clock::now();
    nav.animate(dt);
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    ++updates;
  }
  state.counters["crowd_update_us"] = micros / static_cast<double>(std::max<std::int64_t>(updates, 1));
}
BENCHMARK(BM_CrowdUpdateTenAgents);

}  // namespace
}  // namespace skirmish
