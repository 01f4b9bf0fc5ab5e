#pragma once
// A cage around a caught hero. Its value wears out over `timeCage` seconds, and the
// caged hero's teammates shoot it open faster; the cage's own trigger takes the shots.
// Time spent with the app paused counts too. "CageController" {maxHealth, healthFill,
// teammateFillHealth, mineFillHealth, healthController, effect, capsuleColliderChar,
// cageCapsule, timeCage}.

#include "platform/engine.h"

namespace skirmish {

class Collider;
class HealthController;
namespace ui {
class Image;
}

class CageController : public Component {
 public:
  static constexpr float kStepSeconds = 0.1f;

  void configure(ConfigReader& config) override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onApplicationPause(bool paused) override;

  // Closes the cage at full value and starts it wearing out.
  void StartCage();
  void SetFree();
  float value() const { return currentHealth_; }

  int maxHealth = 100;
  Ref<ui::Image> healthFill;
  Ref<ui::Image> teammateFillHealth;
  Ref<ui::Image> mineFillHealth;
  Ref<HealthController> healthController;  // the caged hero's
  Ref<GameObject> effect;
  Ref<Collider> capsuleColliderChar;
  Ref<Collider> cageCapsule;
  float timeCage = 10.0f;
  int timeRemaining = 0;
  bool isFree = false;
  float timeStartCage = 0.0f;
  float t1 = 0.0f;

 private:
  Routine WearOut();
  void shotBy(Collider& other);
  void lose(float amount);
  float matchTime() const;

  float currentHealth_ = 0.0f;
  bool paused_ = false;
};

}  // namespace skirmish
