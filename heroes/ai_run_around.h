#pragma once
// A bot hero's strafing and jumping, on its owning client: while fighting it sidesteps
// around the controller's centre, and now and then it jumps, a body falling under gravity
// while its controller carries it along. Off on every hero until a bot set-up switches it
// on. Scene type "AIRunAround" {speed, groundDistance}.

#include <array>

#include "platform/engine.h"
#include "platform/physics/layer_matrix.h"

namespace skirmish {

class Animator;
class Character;
class CharacterMovement;
class HeroController;
class Rigidbody;

class AIRunAround : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;

  void StartRunAround();
  // Stops strafing; the hero slides back to the controller's centre.
  void Back();
  // Refused while jumping, dead or dancing.
  bool Jump();
  // Lands the hero at the controller's height (also a jump cut short).
  void FinishJump();

  Vec3 target{0.0f};
  bool idle = true;
  float speed = 3.0f;
  float groundDistance = 0.1f;
  std::array<Vec3, 4> targetsAround{Vec3(1.2f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.2f), Vec3(-1.2f, 0.0f, 0.0f),
                                    Vec3(0.0f, 0.0f, -1.2f)};
  Ref<Rigidbody> mRigidbody;
  bool isJumping = false;
  bool isGrounded = true;
  Ref<Animator> animator;
  Ref<CharacterMovement> characterMovement;
  Ref<HeroController> characterController;
  Ref<Character> character;
  LayerMask groundMask = layerBit(0) | layerBit(9);
  Ref<GameObject> groundCheck;
  Vec3 localPos{0.0f};

  // The upward push of a jump (units/s² for one physics step) and the longest flight.
  static constexpr float kJumpPush = 430.0f;
  static constexpr float kLongestJump = 3.0f;

 private:
  Routine Strafe();
  Routine SlideBack();
  Routine JumpNowAndThen();
  Routine Landing();
  void land();
  bool dancing() const;
  bool dead() const;
  bool matchEnded() const;
  CharacterMovement* movement() const;

  RoutineHandle strafe_;
  RoutineHandle slide_;
  RoutineHandle landing_;
};

}  // namespace skirmish
