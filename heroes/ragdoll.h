#pragma once
// A body of limb colliders that can go limp. Off, the animator drives the limbs and they
// neither fall nor collide; on, they fall under gravity for a while and then rest. Limbs
// never collide with the main collider. Ragdoll "Ragdoll" {isMainCharacter, mainCollider,
// col: [limb colliders, each with its Rigidbody], animator}.

#include <vector>

#include "platform/engine.h"

namespace skirmish {

class Animator;
class Collider;
class Rigidbody;

class Ragdoll : public Component {
 public:
  static constexpr float kLimpSeconds = 3.5f;

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;

  void SetRagdoll(bool on);

  bool isMainCharacter = false;
  Ref<Collider> mainCollider;
  std::vector<Ref<Collider>> col;
  Ref<Animator> animator;

 private:
  Routine RestAfterLimp();
  void setLimbs(bool physical);
  void keepLimbsOffMain();

  std::vector<Ref<Rigidbody>> rb_;
  RoutineHandle rest_;
};

}  // namespace skirmish
