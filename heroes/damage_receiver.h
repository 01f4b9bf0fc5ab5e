#pragma once
// A hero's damage receiver: the trigger that hit zones meet. It is switched on only on
// the hero's owning client, so a hit counts once, where the victim is owned.

#include "platform/engine.h"

namespace skirmish {

class Collider;
class HealthController;

class DamageReceiver : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;

  Ref<HealthController> healthController;
  bool isTank = false;  // the robot-wave tank: hits count on the master client only

 private:
  void hit(Collider& other);
};

}  // namespace skirmish
