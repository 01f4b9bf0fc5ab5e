#pragma once
// The home zone of a team in capture the flag (scene type "HomeCTFController"): a trigger
// box that records the enemy hero or sentry last seen coming in, for the bots that defend
// the home. Whoever of those leaves resets the zone, so that those still inside are
// reported afresh.

#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {

class HealthController;

class HomeZone : public Component {
 public:
  void configure(ConfigReader& config) override;
  void fixedUpdate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  // The recorded intruder while it is alive, visible and there; else null.
  HealthController* attacker() const;
  // Switches the zone's collider off and on with no intruder recorded.
  void ResetCollider();

  int team = 0;
  Ref<BoxCollider> boxCollider;
  Ref<HealthController> enemyAttack;

 private:
  // The exits that the collider's own switch-off raises are not intruders leaving.
  bool resetting_ = false;
};

}  // namespace skirmish
