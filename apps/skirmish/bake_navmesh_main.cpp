// Bakes the navigation mesh of every arena into a folder (assets/navmesh by default), the
// read-only layer worlds look in before their cache, so a first run loads its mesh
// instead of building it. Files of other geometry are removed. Run after an arena changes
// (scripts/bake-navmesh).
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "apps/skirmish/navmesh_bake.h"
#include "common/types.h"
#include "platform/engine/assets.h"

int main(int argc, char** argv) {
  using namespace skirmish;
  const std::filesystem::path out = argc > 1 ? std::filesystem::path(argv[1]) : Assets::defaultRoot() / "navmesh";
  std::set<std::string> baked;
  for (int mode = 0; mode < kModeCount; ++mode) {
    // Built from the geometry (no baked layer), stored in `out` as a cache would.
    auto mesh = arenaNavMesh(arenaSceneIndex(static_cast<GameMode>(mode)),
                             NavigationOptions{.cacheFolder = out, .bakedFolder = std::filesystem::path()});
    if (!mesh) {
      std::cerr << mesh.error() << "\n";
      return 1;
    }
    if (!std::filesystem::exists(out / mesh.value().file)) {
      std::cerr << mesh.value().scene << ": could not write " << (out / mesh.value().file).string() << "\n";
      return 1;
    }
    std::cout << mesh.value().scene << ": " << mesh.value().file << ", " << mesh.value().polygons << " polygons\n";
    baked.insert(mesh.value().file);
  }
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.path().extension() == ".navmesh" && baked.count(entry.path().filename().string()) == 0) {
      std::filesystem::remove(entry.path());
    }
  }
  return 0;
}
