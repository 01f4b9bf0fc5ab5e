#pragma once
// A bot's target finder: every few tenths of a second it looks around the controller for
// the first visible living enemy and the living teammates seen before it. The scan itself
// is a function of a position and a facing, so the autopilot sees as a bot does.

#include <vector>

#include "common/types.h"
#include "platform/engine.h"
#include "platform/physics/layer_matrix.h"

namespace skirmish {

class Character;
class Collider;
class HealthController;
class PhysicsWorld;

struct ViewSettings {
  float viewRadius = 30.0f;
  float viewAngle = 140.0f;  // degrees, the full cone
  LayerMask targetMask = layerBit(11);
  LayerMask obstacleMask = layerBit(9) | layerBit(10);
  // The sight line runs this high above the position: at the feet it would graze the floor.
  float eyeHeight = 1.0f;
};

// Where one scan writes: the lists keep their capacity from scan to scan.
struct TargetLists {
  std::vector<Collider*>& colliders;  // the query's scratch
  std::vector<Ref<HealthController>>& enemies;
  std::vector<Ref<HealthController>>& teammates;
};

// Fills `out` from `position` looking along `forward` for a hero of `team`: at most one
// enemy (the first the physics query returns that is visible, alive and not hidden) and
// every visible living teammate returned before it. `self` is never a target.
void scanForTargets(const PhysicsWorld& physics, const Vec3& position, const Vec3& forward, int team,
                    const ViewSettings& view, const Character* self, TargetLists out);

class FieldOfView : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  // Scans every `delay` seconds, for as long as the controller exists.
  Routine FindTargetsWithDelay(float delay);
  // One scan; a dead hero sees nothing.
  void FindVisibleTargets();
  // The current target: the first enemy while it exists and lives, else null.
  HealthController* target() const;

  ViewSettings settings;
  std::vector<Ref<HealthController>> enemies;
  std::vector<Ref<HealthController>> teammate;
  int team = kTeamRed;
  Ref<Character> character;

 private:
  std::vector<Collider*> colliders_;
};

}  // namespace skirmish
