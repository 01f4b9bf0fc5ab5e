/*
 * Chains the build settings into an FNV-1a hash, so a change to any of them leads to another cache
 * file.
 */
#include "platform/navigation/nav_mesh_settings.h"

#include "platform/navigation/nav_geometry.h"

namespace skirmish {

std::uint64_t hashSettings(std::uint64_t hash, const NavMeshSettings& s) {
  // Six plain floats leave no padding bytes to disturb the hash.
  const float values[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight};
  hash = fnv1a(hash, values, sizeof(values));
  return fnv1a(hash, &s.walkableLayers, sizeof(s.walkableLayers));
}

}  // namespace skirmish
