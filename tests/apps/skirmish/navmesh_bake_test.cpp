#include <gtest/gtest.h>

#include "apps/skirmish/navmesh_bake.h"
#include "common/types.h"

namespace skirmish {
namespace {

// A first run (no user cache) loads every arena's mesh from the baked layer; one that
// builds means an arena changed without `scripts/bake-navmesh`.
TEST(NavMeshBakeTest, EveryArenaLoadsItsBakedMeshOnAFirstRun) {
  for (int mode = 0; mode < kModeCount; ++mode) {
    auto mesh = arenaNavMesh(arenaSceneIndex(static_cast<GameMode>(mode)), NavigationOptions{.cacheFolder = {}});
    ASSERT_TRUE(mesh.ok()) << mesh.error();
    EXPECT_TRUE(mesh.value().loaded) << mesh.value().scene << " has no baked mesh " << mesh.value().file
                                     << ": run scripts/bake-navmesh";
    EXPECT_GT(mesh.value().polygons, 0) << mesh.value().scene;
  }
}

}  // namespace
}  // namespace skirmish
