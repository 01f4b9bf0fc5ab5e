#pragma once
// A gate on the navigation mesh. Scene type "NavMeshObstacle" {center, size, carving}.
// Its footprint (a box in its object's frame) gets polygons of its own when the mesh is
// built; while the obstacle is enabled on an active object agents cannot cross them, and
// disabling it (the gate opens) lets them through at once, without a rebuild. Paths and
// agents already heading through replan. An obstacle made after the build blocks nothing
// until the next build (a warning is logged). `carving` is kept for the scene files;
// every obstacle blocks the same way.

#include "common/math.h"
#include "platform/engine/game_object.h"
#include "platform/navigation/nav_geometry.h"

namespace skirmish {

class NavMeshObstacle final : public Component {
 public:
  const Vec3& center() const { return center_; }
  const Vec3& size() const { return size_; }
  bool carving() const { return carving_; }
  // Where it stands now, in world space.
  NavGateArea footprint() const;

  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
  bool carving_ = true;
};

}  // namespace skirmish
