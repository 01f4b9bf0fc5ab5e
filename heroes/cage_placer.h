#pragma once
// Places a cage: while the cage's box overlaps another cage (tag "Cage" or the Cage
// layer), the hero is pushed sideways, away from it; once clear, the box goes off, the
// hero stands upright and the cage shows. The push is horizontal only, so a hero is
// never lifted or sunk. "CheckCage" {cageController, boxCollider, character, speed}.

#include "platform/engine.h"

namespace skirmish {

class BoxCollider;
class CageController;
class Collider;

class CagePlacer : public Component {
 public:
  static constexpr float kStepSeconds = 0.03f;
  static constexpr int kCageLayer = 8;

  void configure(ConfigReader& config) override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;

  void StartActive();

  Ref<CageController> cageController;
  Ref<BoxCollider> boxCollider;
  Ref<GameObject> character;  // the hero to move
  float speed = 1.0f;

 private:
  Routine PushClear();
  void touched(Collider& other);

  bool touch_ = false;
  Vec3 move_{0.0f};
};

}  // namespace skirmish
