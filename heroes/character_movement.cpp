/*
 * Moves and turns a hero, and keeps its aim and animations in step on other clients. Move runs the
 * frame: it probes the ground, settles the jump state, moves sideways, applies gravity and shares
 * the walk blend. isGrounded and isJump come out of that step and decide whether Jump may start,
 * so a jump uses the latest probe. Look turns the body by yaw and the first-person pivot by pitch,
 * while update sends or applies the aim pitch through the view's observed value 0. animator points
 * at either the third-person or the first-person animator, and jump, death and respawn all go
 * through it.
 */
#include "heroes/character_movement.h"

#include <cmath>

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr float kPitchLimit = 80.0f;
// Keeps the mover pressed to the ground so the next probe still finds it.
constexpr float kGroundedFallSpeed = -2.0f;
}  // namespace

void CharacterMovement::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.get("gravity", gravity);
  config.get("groundDistance", groundDistance);
  config.get("jumpHeight", jumpHeight);
  config.get("rotationSpeed", rotationSpeed);
  int mask = static_cast<int>(groundMask);
  config.get("groundMask", mask);
  groundMask = static_cast<LayerMask>(mask);
  config.object("groundCheck", groundCheck);
  config.object("FPS", FPS);
  config.object("TPS", TPS);
  config.object("targetLook", targetLook);
  config.object("targetForLook", targetForLook);
  config.component("TPSAnimator", TPSAnimator);
  config.component("FPSAnimator", FPSAnimator);
  config.component("FPSMoment", FPSMoment);
}

void CharacterMovement::awake() {
  character = gameObject().getComponent<Character>();
  characterController = gameObject().getComponent<CapsuleMover>();
  m_Rigidbody = gameObject().getComponent<Rigidbody>();
  animator = TPSAnimator;
}

void CharacterMovement::start() {
  if (const Character* c = character.get()) {
    // The hero's stat overrides the configured speed. This is done in start because Character
    // fills characterStat in its awake.
    if (const CharacterStat* stat = c->characterStat.get()) speed = stat->speed;
  }
  // Both angles are seeded from the current pose, so the first Look turns from there instead of
  // snapping to zero.
  amountX = transform().eulerAngles().y;
  if (GameObject* fps = FPS.get()) amountY = fps->transform().localEulerAngles().x;
}

// A missing Character counts as dead, so code past this check may use the pointer directly.
bool CharacterMovement::dead() const {
  const Character* c = character.get();
  return c == nullptr || c->death;
}

// The take-off speed that reaches jumpHeight, from v² = 2gh. Gravity has to be negative or the
// root has no real value. Height 2 with gravity -9 gives 6; power scales the height, so power 4
// doubles the speed to 12.
float CharacterMovement::jumpSpeed(float power) const { return std::sqrt(jumpHeight * -2.0f * gravity * power); }

void CharacterMovement::Look(Vec2 delta) {
  if (dead()) return;
  amountX += rotationSpeed * delta.x;
  // A positive delta.y lowers the pitch, which means looking up. The sum is clamped when stored,
  // so pushing past the limit builds up no excess to undo.
  amountY = clampf(amountY - rotationSpeed * delta.y, -kPitchLimit, kPitchLimit);
  Vec3 body = transform().eulerAngles();
  body.y = amountX;
  transform().setEulerAngles(body);
  aimAt(amountY);
}

void CharacterMovement::aimAt(float pitch) {
  if (GameObject* fps = FPS.get()) {
    Vec3 pivot = fps->transform().localEulerAngles();
    pivot.x = pitch;
    fps->transform().setLocalEulerAngles(pivot);
  }
  if (GameObject* t = targetLook.get(); t != nullptr && targetForLook) {
    t->transform().setPosition(targetForLook->transform().position());
  }
}

void CharacterMovement::update() { shareAim(); }

// Copies aim where the owner aims: the pitch of the aim point rides on the hero's view as
// an observed value, and the aim solver bends each copy's spine towards the same target.
// It is read off the aim point, not the look, since a bot moves the point itself.
void CharacterMovement::shareAim() {
  const Character* c = character.get();
  NetworkView* view = c != nullptr ? c->view.get() : nullptr;
  // The pitch needs an observed slot on the view; without one nothing is shared or applied.
  if (view == nullptr || view->observedValueCount() < 1) return;
  if (view->isMine()) {
    view->setObservedValue(0, aimPointPitch());
    return;
  }
  aimAt(aimPitch());
}

float CharacterMovement::aimPitch() const {
  const Character* c = character.get();
  const NetworkView* view = c != nullptr ? c->view.get() : nullptr;
  if (view == nullptr || view->isMine()) return aimPointPitch();
  const float pitch = view->observedValueCount() > 0 ? view->observedValue(0) : 0.0f;
  // The value comes from another client, so a non-finite pitch becomes 0 and the rest is held
  // within the limits.
  return std::isfinite(pitch) ? clampf(pitch, -kPitchLimit, kPitchLimit) : 0.0f;
}

// Works in the body's own frame, so yaw drops out and only height against horizontal distance
// counts. A target 1 below the pivot and 1 ahead gives 45 degrees.
float CharacterMovement::aimPointPitch() const {
  const GameObject* target = targetLook.get();
  const GameObject* pivot = FPS.get();
  if (target == nullptr || pivot == nullptr) return amountY;
  const Vec3 local =
      glm::inverse(transform().rotation()) * (target->transform().position() - pivot->transform().position());
  const float across = std::sqrt(local.x * local.x + local.z * local.z);
  // With the target on the pivot there is no direction to measure, so the last look pitch is used.
  if (across < 1e-4f && std::abs(local.y) < 1e-4f) return amountY;
  // A positive pitch looks down, as the first-person pivot's does.
  return clampf(glm::degrees(std::atan2(-local.y, across)), -kPitchLimit, kPitchLimit);
}

bool CharacterMovement::probeGround() const {
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  const GameObject* probe = groundCheck.get();
  if (physics == nullptr || probe == nullptr) return false;
  return physics->checkSphere(probe->transform().position(), groundDistance, groundMask);
}

// Speed is updated before the move, so gravity already acts within the same frame.
void CharacterMovement::fall(float dt) {
  velocity.y += gravity * dt;
  if (CapsuleMover* mover = characterController.get()) mover->move(velocity * dt);
}

void CharacterMovement::Move(Vec3 input) {
  const float dt = world().time().deltaTime;
  isGrounded = probeGround();
  // A dead hero takes no input but keeps falling until it is grounded, so one killed in mid-air
  // does not hang there.
  if (dead()) {
    if (!isGrounded) fall(dt);
    return;
  }
  // The sign check protects take-off: the probe can still touch the ground just after a jump
  // starts, and without the check the upward speed would be overwritten and the jump ended.
  if (isGrounded && velocity.y < 0.0f) {
    velocity.y = kGroundedFallSpeed;
    if (isJump) EndJump();
  }
  // Leaving the ground by any means counts as a jump, so no jump starts in mid-air.
  if (!isGrounded && !isJump) isJump = true;
  if (CapsuleMover* mover = characterController.get()) {
    mover->move((transform().right() * input.x + transform().forward() * input.z) * speed * dt);
  }
  fall(dt);
  if (Animator* bob = FPSMoment.get()) bob->setFloat("V", glm::length(input));
  shareWalk(Vec2(input.x, input.z));
}

// The copies' walk blend holds until told otherwise, so only a change is sent: the local
// hero walks every frame, and a message a frame per player would load the room for nothing.
void CharacterMovement::shareWalk(Vec2 walk) {
  if (walk == sharedWalk_) return;
  Character* c = character.get();
  HeroMessages* rpc = c != nullptr ? c->heroRPC_Functions.get() : nullptr;
  if (rpc == nullptr) return;
  rpc->SendMomentAnimator(walk.x, walk.y);
  // Stored only after sending, so a change that found no message component is tried again on the
  // next Move.
  sharedWalk_ = walk;
}

void CharacterMovement::DriveFromInput(const InputState& input) {
  Vec3 direction(input.axis("Horizontal"), 0.0f, input.axis("Vertical"));
  const float length = glm::length(direction);
  // Scaled to length 1 so diagonals are no faster: (1, 1) becomes about (0.71, 0.71). No input
  // stays zero, which avoids dividing by zero.
  Move(length > 0.0f ? direction / length : Vec3(0.0f));
  if (input.keyDown("Space")) Jump();
}

void CharacterMovement::startJump(float verticalSpeed) {
  velocity.y = verticalSpeed;
  if (Animator* a = animator.get()) a->setBool("Jump", true);
  Character* c = character.get();
  if (c != nullptr && c->isMine()) {
    if (HeroMessages* rpc = c->heroRPC_Functions.get()) rpc->SendJumpAnimator(true);
  }
  // Set at once, so an ordinary hero cannot start again while the probe still reports ground.
  isJump = true;
}

void CharacterMovement::Jump() {
  if (dead()) return;
  // The Scout can jump again in mid-air. A jump from the ground raises scoutJump from 0 to 1, one
  // in the air raises it to 2, and the next is refused until a jump starts from the ground.
  if (character->is(HeroId::Scout)) {
    if (isGrounded) scoutJump = 0;
    if (!isGrounded && scoutJump > 1) return;
    startJump(jumpSpeed());
    ++scoutJump;
    return;
  }
  if (isGrounded && !isJump) startJump(jumpSpeed());
}

void CharacterMovement::Jump(float power) {
  // Zero or negative power is refused, since it would give no lift or a root of a negative number.
  // The Scout gets no mid-air jump here.
  if (dead() || !isGrounded || isJump || power <= 0.0f) return;
  startJump(jumpSpeed(power));
}

void CharacterMovement::EndJump() {
  if (Animator* a = animator.get()) a->setBool("Jump", false);
  Character* c = character.get();
  if (c != nullptr && c->isMine()) {
    if (HeroMessages* rpc = c->heroRPC_Functions.get()) rpc->SendJumpAnimator(false);
  }
  isJump = false;
}

void CharacterMovement::SetFPSMode() {
  animator = FPSAnimator;
  if (Character* c = character.get()) c->FPSMode = true;
  if (GameObject* fps = FPS.get()) fps->setActive(true);
  if (GameObject* tps = TPS.get()) tps->setActive(false);
}

void CharacterMovement::SetTPSMode() {
  animator = TPSAnimator;
  Character* c = character.get();
  if (c != nullptr) c->FPSMode = false;
  if (GameObject* fps = FPS.get()) fps->setActive(false);
  if (GameObject* tps = TPS.get()) tps->setActive(true);
  // A dead or dancing hero keeps its current animation; otherwise the third-person animator is
  // told again which weapon is held.
  if (c == nullptr || c->death) return;
  const HeroController* controller = c->characterController.get();
  if (controller != nullptr && controller->dancing) return;
  if (Animator* a = TPSAnimator.get()) {
    a->setInteger("Weapon", controller != nullptr ? controller->currentWeapon : 0);
    a->setTrigger("SwitchWeapon");
  }
}

void CharacterMovement::EndShoot() {
  aim = false;
  if (Character* c = character.get()) {
    if (HeroController* controller = c->characterController.get()) controller->_EndShoot();
  }
}

void CharacterMovement::Death(int type) {
  if (Animator* a = animator.get()) {
    a->setInteger("DeathType", type);
    a->setTrigger("Death");
  }
  // Ends a shot in progress, so a hero that dies while firing does not go on shooting.
  EndShoot();
}

void CharacterMovement::Respawn() {
  if (Animator* a = animator.get()) a->setTrigger("Relive");
}

void CharacterMovement::EndGame() {
  Animator* a = animator.get();
  if (a == nullptr) return;
  a->setFloat("X", 0.0f);
  a->setFloat("Y", 0.0f);
  Character* c = character.get();
  // Marked dead first, so what the shot's end closes sees a hero that fires no more.
  if (c != nullptr && !arenaPlays(world(), GameMode::Impostor)) c->death = true;
  EndShoot();
  if (c == nullptr) return;
  if (AudioSource* source = c->audioSource.get()) source->stop();
}

}  // namespace skirmish
