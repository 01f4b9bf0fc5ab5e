#pragma once
// Marks an arena for a navigation mesh. Scene type "NavMeshSurface" {agentRadius,
// agentHeight, agentMaxClimb, agentMaxSlope, cellSize, cellHeight, walkableLayers: [ints]}
// (no walkableLayers: every layer). When a scene with one has loaded, the world's
// navigation builds the mesh from the scene's static colliders on those layers, or loads
// it from its cache when the geometry and settings are unchanged.

#include "platform/engine/game_object.h"
#include "platform/navigation/nav_mesh_settings.h"

namespace skirmish {

class NavMeshSurface final : public Component {
 public:
  const NavMeshSettings& settings() const { return settings_; }
  void setSettings(const NavMeshSettings& settings) { settings_ = settings; }
  void configure(ConfigReader& config) override;

 private:
  NavMeshSettings settings_;
};

}  // namespace skirmish
