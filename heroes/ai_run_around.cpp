/*
 * Moves the hero by its local position, with the parent's origin as the centre. StartRunAround()
 * lets Strafe() choose targets that update() walks towards, and Back() swaps that for SlideBack(),
 * so one of the two drives x and z at a time. Jumps run beside either: Jump() hands the body to
 * physics, and Landing() or FinishJump() ends the flight through land(). Walking and sliding leave
 * the height alone, which is what lets a jump overlap them.
 */
#include "heroes/ai_run_around.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
// Time to leave the ground before it is probed; a check at once would find the floor the hero is
// jumping from.
constexpr float kLandingDelay = 0.25f;
constexpr float kBackArrived = 0.2f;
constexpr float kBlendDamp = 0.2f;
}  // namespace

void AIRunAround::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.get("groundDistance", groundDistance);
}

void AIRunAround::awake() {
  character = gameObject().getComponent<Character>();
  characterController = gameObject().getComponent<HeroController>();
  mRigidbody = gameObject().getComponent<Rigidbody>();
  // Without a CharacterMovement there may be no ground probe, and a jump then ends by its time
  // limit.
  if (CharacterMovement* own = gameObject().getComponent<CharacterMovement>()) {
    animator = own->TPSAnimator;
    groundMask = own->groundMask;
    groundCheck = own->groundCheck;
  }
}

void AIRunAround::start() {
  localPos = transform().localPosition();
  target = localPos;
  // Runs whether or not the hero is strafing, so an idle one jumps too.
  startRoutine(JumpNowAndThen());
}

CharacterMovement* AIRunAround::movement() const {
  const Character* hero = character.get();
  return hero != nullptr ? hero->characterMovement.get() : nullptr;
}

bool AIRunAround::dancing() const {
  const HeroController* controller = characterController.get();
  const CharacterMovement* m = movement();
  return (controller != nullptr && controller->dancing) || (m != nullptr && m->dacing);
}

// A missing character counts as dead, which refuses new jumps and ends a running one.
bool AIRunAround::dead() const {
  const Character* hero = character.get();
  return hero == nullptr || hero->death;
}

bool AIRunAround::matchEnded() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->matchEnded();
}

void AIRunAround::update() {
  if (idle || dancing() || matchEnded()) return;
  const float dt = world().time().deltaTime;
  Vec3 local = transform().localPosition();
  const Vec3 goal(target.x, local.y, target.z);
  const Vec3 step = goal - local;
  const float length = glm::length(step);
  const float most = speed * dt;
  // At speed 3 and a frame of 0.02 s a step is 0.06, so 1.2 units take about 20 frames. The last
  // step lands exactly on the goal, and a length of zero takes that branch too, so the division
  // never sees it.
  transform().setLocalPosition(length <= most ? goal : local + step / length * most);
  // The direction of the target from the centre; a target at the centre gives zero, as normalizing
  // it would yield NaN.
  const Vec3 way = glm::length(target) > 1e-4f ? glm::normalize(target) : Vec3(0.0f);
  if (Animator* a = animator.get()) {
    a->setFloat("Y", 2.0f * way.z, kBlendDamp, dt);
    a->setFloat("X", 2.0f * way.x, kBlendDamp, dt);
  }
  if (CharacterMovement* m = movement()) m->shareWalk(Vec2(way.x, way.z));
}

void AIRunAround::StartRunAround() {
  idle = false;
  if (CharacterMovement* m = movement()) m->isAttack = true;
  // Both are stopped first, so a repeated call leaves one strafing loop and no slide pulling
  // against it.
  stopRoutine(slide_);
  stopRoutine(strafe_);
  strafe_ = startRoutine(Strafe());
}

Routine AIRunAround::Strafe() {
  for (;;) {
    target = targetsAround[static_cast<std::size_t>(world().random().range(0, static_cast<int>(targetsAround.size())))];
    co_await Seconds(world().random().range(0.5f, 1.0f));
  }
}

void AIRunAround::Back() {
  if (CharacterMovement* m = movement()) m->isAttack = false;
  // Keeps update() from walking towards the old target during the slide.
  idle = true;
  stopRoutine(strafe_);
  stopRoutine(slide_);
  slide_ = startRoutine(SlideBack());
}

// Only across the ground: a jump keeps its height.
Routine AIRunAround::SlideBack() {
  for (;;) {
    const Vec3 local = transform().localPosition();
    const Vec3 flat(local.x, 0.0f, local.z);
    if (glm::length(flat) <= kBackArrived) break;
    // A share of the remaining distance, so the slide slows down and would never quite arrive;
    // hence the cut at kBackArrived and the final snap. At speed 3 and 0.02 s, 1.2 shrinks to
    // 1.128 and is within 0.2 after 29 frames. The clamp stops a long frame from overshooting the
    // centre.
    const float fraction = clampf(speed * world().time().deltaTime, 0.0f, 1.0f);
    const Vec3 next = flat * (1.0f - fraction);
    transform().setLocalPosition(Vec3(next.x, local.y, next.z));
    co_await NextFrame();
  }
  transform().setLocalPosition(Vec3(0.0f, transform().localPosition().y, 0.0f));
}

Routine AIRunAround::JumpNowAndThen() {
  for (;;) {
    co_await Seconds(world().random().range(4.0f, 15.0f));
    Jump();
  }
}

bool AIRunAround::Jump() {
  if (isJumping || dead() || dancing()) return false;
  Rigidbody* body = mRigidbody.get();
  if (body == nullptr) return false;
  isJumping = true;
  isGrounded = false;
  // Only the height is left to physics; x and z still come from the local position set here.
  body->setFreezePosition({true, false, true});
  body->setFreezeRotation({true, true, true});
  body->setKinematic(false);
  body->setUseGravity(true);
  body->setDrag(0.0f);
  body->addForce(Vec3(0.0f, kJumpPush, 0.0f), ForceMode::Acceleration);
  if (Animator* a = animator.get()) a->setBool("Jump", true);
  stopRoutine(landing_);
  landing_ = startRoutine(Landing());
  return true;
}

// Bounded: a bot over a void, or one that died or came back mid-air, lands all the same.
Routine AIRunAround::Landing() {
  co_await Seconds(kLandingDelay);
  const double began = world().time().time;
  while (isJumping) {
    const PhysicsWorld* physics = world().system<PhysicsWorld>();
    const GameObject* probe = groundCheck.get();
    isGrounded = physics != nullptr && probe != nullptr &&
                 physics->checkSphere(probe->transform().position(), groundDistance, groundMask);
    // The clock starts after the delay, so the flight lasts about 3 s in all: 0.25 waiting and up
    // to 2.75 probing.
    if (isGrounded || dead() || world().time().time - began >= kLongestJump - kLandingDelay) break;
    co_await NextFrame();
  }
  land();
}

void AIRunAround::FinishJump() {
  // Otherwise the old routine could wake during a later jump and end it early.
  stopRoutine(landing_);
  land();
}

// Does nothing when no jump is running, so FinishJump() may be called at any time.
void AIRunAround::land() {
  if (!isJumping) return;
  isJumping = false;
  if (Animator* a = animator.get()) a->setBool("Jump", false);
  if (Rigidbody* body = mRigidbody.get()) {
    body->freezeAll();
    body->setKinematic(true);
    body->setUseGravity(false);
    body->setDrag(10.0f);
    body->setVelocity(Vec3(0.0f));
  }
  const Vec3 local = transform().localPosition();
  // Nothing else here restores the height, so a jump cut short in the air is put back at zero.
  transform().setLocalPosition(Vec3(local.x, 0.0f, local.z));
}

}  // namespace skirmish
