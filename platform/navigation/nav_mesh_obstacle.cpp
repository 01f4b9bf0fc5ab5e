/*
 * Describes a gate as a world-space footprint and tells NavigationWorld when it is switched on or
 * off. Both hooks make the same call, because the navigation reads the obstacle's state itself.
 */
#include "platform/navigation/nav_mesh_obstacle.h"

#include <algorithm>
#include <limits>

#include "platform/engine/assets.h"
#include "platform/engine/world.h"
#include "platform/navigation/navigation_world.h"

namespace skirmish {

NavGateArea NavMeshObstacle::footprint() const {
  // Negative sizes count as positive. A size of (4, 3, 1) gives half extents of (2, 1.5, 0.5).
  const Vec3 h = glm::abs(size_) * 0.5f;
  NavGateArea area;
  area.minY = std::numeric_limits<float>::max();
  area.maxY = std::numeric_limits<float>::lowest();
  const Vec3 quad[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
  for (int i = 0; i < 4; ++i) {
    area.corners[i] = transform().transformPoint(center_ + quad[i]);
    // Heights come from all eight box corners, so a tilted object still gets its full range.
    for (float dy : {-h.y, h.y}) {
      const float y = transform().transformPoint(center_ + quad[i] + Vec3(0.0f, dy, 0.0f)).y;
      area.minY = std::min(area.minY, y);
      area.maxY = std::max(area.maxY, y);
    }
  }
  return area;
}

void NavMeshObstacle::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("center", center_);
  config.get("size", size_);
  config.get("carving", carving_);
}

void NavMeshObstacle::onEnable() {
  if (auto* nav = world().system<NavigationWorld>()) nav->obstacleChanged(*this);
}

void NavMeshObstacle::onDisable() {
  if (auto* nav = world().system<NavigationWorld>()) nav->obstacleChanged(*this);
}

}  // namespace skirmish
