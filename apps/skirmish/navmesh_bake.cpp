/*
 * Loads one arena into an offline world without a display, builds its navigation mesh or takes it
 * from a cache, and returns the figures that describe the result.
 */
#include "apps/skirmish/navmesh_bake.h"

#include "apps/skirmish/client_setup.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/navigation/nav_geometry.h"
#include "platform/physics.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui.h"

namespace skirmish {

Result<ArenaNavMesh> arenaNavMesh(int buildIndex, NavigationOptions options) {
  WorldOptions worldOptions;
  worldOptions.name = "navmesh";
  worldOptions.registry = clientRegistry();
  World world(std::move(worldOptions));
  // The world's systems are added before the scene is loaded into it.
  RealtimeClient::addTo(world, nullptr).setOfflineMode(true);
  addPhysics(world);
  NavigationWorld& nav = addNavigation(world, std::move(options));
  addAnimation(world);
  ui::addUi(world);
  addAudio(world);
  if (Status loaded = world.loadSceneNow(buildIndex); !loaded) return loaded;
  const NavMeshSurface* surface = world.findObjectOfType<NavMeshSurface>();
  // An arena without a surface is built with the default settings.
  const NavMeshSettings settings = surface != nullptr ? surface->settings() : NavMeshSettings{};
  if (Status built = nav.build(settings); !built) return Status::failure(world.sceneName() + ": " + built.error());
  ArenaNavMesh mesh;
  mesh.scene = world.sceneName();
  // The name hashes the gathered geometry together with the settings, so both must be the ones
  // `build` used.
  mesh.file = NavMeshCache::fileName(gatherNavGeometry(world, settings.walkableLayers).hash(settings));
  mesh.loaded = nav.loadedFromCache();
  mesh.polygons = nav.polygonCount();
  return mesh;
}

}  // namespace skirmish
