#pragma once
// The navigation layer: navigation meshes built from an arena's static geometry with
// Recast, queries and a crowd of agents with Detour, gates that block while closed.
// One NavigationWorld per World (`addNavigation`); components register by the names of
// `registerNavigationComponents`.

#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/navigation/nav_mesh_settings.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/navigation_world.h"
