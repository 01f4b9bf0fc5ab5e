#pragma once
// Moves the local player's hero: walking relative to its facing, a clamped look, jumps
// under a fixed gravity on the capsule mover; switches between the first-person arms and
// the third-person body, and plays the death, respawn and end-of-match poses on every
// copy. Bots derive from it and walk by navigation instead.

#include "heroes/smooth_rotation.h"
#include "platform/engine.h"
#include "platform/physics/layer_matrix.h"

namespace skirmish {

class Animator;
class Character;
class CapsuleMover;
class InputState;
class Rigidbody;

class CharacterMovement : public Component {
 public:
  using SmoothRotation = skirmish::SmoothRotation;

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;

  virtual void StartDancing() {}
  virtual void FinishDancing() {}
  // Clears a bot's aim and ends the controller's attack.
  virtual void EndShoot();
  virtual void Death(int type);
  virtual void Respawn();
  // A jump from the ground (the Scout also gets one in the air).
  virtual void Jump();
  virtual void EndJump();
  // One frame of walking: x strafes, z goes forward (each -1..1).
  virtual void Move(Vec3 input);
  virtual void UpdateSpeed(float newSpeed) { speed = newSpeed; }

  // A push from below (a rocket under its shooter): only from the ground, not mid-jump.
  void Jump(float power);
  // Turns the body (yaw) and the first-person pivot (pitch, within ±80°) by a drag in pixels.
  void Look(Vec2 delta);
  // The HUD's per-frame feed on a computer: the direction keys, normalised, and Space.
  void DriveFromInput(const InputState& input);
  void SetFPSMode();
  void SetTPSMode();
  // The match is over: the pose rests and, outside the impostor mode, the hero freezes.
  void EndGame();
  // Tells the copies the walk blend (x across, y ahead) when it changes: a bot's walk and
  // strafe go through here too, so the copies always hold the last one.
  void shareWalk(Vec2 walk);

  bool grounded() const { return isGrounded; }
  bool jumping() const { return isJump; }
  const Vec3& currentVelocity() const { return velocity; }
  float pitch() const { return amountY; }
  // Degrees (positive looks down) of where the hero aims on this client: the owner's aim
  // point, or the pitch a copy's owner sends; 0 before a copy has heard one.
  float aimPitch() const;
  float yaw() const { return amountX; }
  float jumpSpeed(float power = 1.0f) const;

  Ref<Character> character;
  Ref<Animator> TPSAnimator;
  Ref<Animator> FPSAnimator;
  Ref<Animator> animator;
  Ref<Rigidbody> m_Rigidbody;
  bool aim = false;
  bool dacing = false;
  float speed = 5.0f;
  bool isBot = false;
  Ref<CapsuleMover> characterController;
  Ref<GameObject> groundCheck;
  LayerMask groundMask = layerBit(0) | layerBit(9);
  float rotationSpeed = 0.25f;
  Ref<GameObject> FPS;
  Ref<GameObject> TPS;
  Ref<Animator> FPSMoment;
  bool isAttack = false;
  Ref<GameObject> targetLook;
  Ref<GameObject> targetForLook;

 protected:
  bool dead() const;
  void fall(float dt);
  void startJump(float verticalSpeed);

  float gravity = -25.0f;
  float groundDistance = 0.4f;
  float jumpHeight = 5.0f;
  bool isGrounded = false;
  bool isJump = false;
  Vec3 velocity{0.0f};

 private:
  bool probeGround() const;
  void aimAt(float pitch);
  void shareAim();
  float aimPointPitch() const;

  float amountX = 0.0f;
  float amountY = 0.0f;
  int scoutJump = 0;
  Vec2 sharedWalk_{0.0f};  // the walk the copies were last told
};

}  // namespace skirmish
