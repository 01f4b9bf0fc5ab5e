#pragma once
// The arenas' navigation meshes as a first run gets them: each arena loaded headless and
// its mesh built with given navigation options. The baker writes them into the assets'
// read-only layer; a test checks that layer is current.

#include <cstdint>
#include <string>

#include "common/result.h"
#include "platform/navigation/navigation_world.h"

namespace skirmish {

struct ArenaNavMesh {
  std::string scene;
  std::string file;     // the mesh's file name in a cache or baked folder
  bool loaded = false;  // from a cache or the baked layer, not built
  int polygons = 0;
};

Result<ArenaNavMesh> arenaNavMesh(int buildIndex, NavigationOptions options);

}  // namespace skirmish
