/*
 * Reads the mesh build settings from the scene and reports values out of range; NavigationWorld
 * picks them up when the scene has loaded.
 */
#include "platform/navigation/nav_mesh_surface.h"

#include "platform/engine/assets.h"

namespace skirmish {

void NavMeshSurface::configure(ConfigReader& config) {
  Component::configure(config);
  NavMeshSettings& s = settings_;
  config.get("agentRadius", s.agentRadius);
  config.get("agentHeight", s.agentHeight);
  config.get("agentMaxClimb", s.agentMaxClimb);
  config.get("agentMaxSlope", s.agentMaxSlope);
  config.get("cellSize", s.cellSize);
  config.get("cellHeight", s.cellHeight);
  // Without the key the mask keeps its current value, which is every layer by default.
  if (config.has("walkableLayers")) {
    std::vector<int> layers;
    config.get("walkableLayers", layers);
    // A given list replaces the mask rather than adding to it, so an empty list leaves no layer
    // walkable and the build reports no geometry.
    s.walkableLayers = 0;
    for (int layer : layers) {
      if (layer < 0 || layer >= kLayerCount) {
        config.fail("walkableLayers", "layers are 0..31");
        continue;
      }
      s.walkableLayers |= layerBit(layer);
    }
  }
  if (s.agentRadius < 0.0f) config.fail("agentRadius", "must be 0 or more");
  if (s.agentHeight <= 0.0f) config.fail("agentHeight", "must be above 0");
  if (s.agentMaxClimb < 0.0f) config.fail("agentMaxClimb", "must be 0 or more");
  if (s.agentMaxSlope < 0.0f || s.agentMaxSlope > 90.0f) config.fail("agentMaxSlope", "must be 0..90 degrees");
  if (s.cellSize <= 0.0f) config.fail("cellSize", "must be above 0");
  if (s.cellHeight <= 0.0f) config.fail("cellHeight", "must be above 0");
}

}  // namespace skirmish
