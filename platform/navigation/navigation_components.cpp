/*
 * Connects navigation to the engine: one function adds the NavigationWorld system to a world, the
 * other registers the component types that find it there.
 */
#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/navigation_world.h"

namespace skirmish {

NavigationWorld& addNavigation(World& world, NavigationOptions options) {
  return world.addSystem(std::make_unique<NavigationWorld>(world, std::move(options)));
}

void registerNavigationComponents(ComponentRegistry& registry) {
  // Scene files refer to components by these strings.
  registry.add<NavMeshSurface>("NavMeshSurface");
  registry.add<NavMeshObstacle>("NavMeshObstacle");
  registry.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace skirmish
