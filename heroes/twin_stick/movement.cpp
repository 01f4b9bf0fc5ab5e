/*
 * Reads two sticks on each physics step: the first sets the body's velocity and heading, the
 * second turns the gun and fires while pressed. Either stick may be missing; without the first the
 * body stands still, without the second the gun neither turns nor shoots.
 */
#include "heroes/twin_stick/movement.h"

#include "platform/physics.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
constexpr float kTurnRate = 15.0f;
constexpr float kShotForce = 1000.0f;
}  // namespace

void Movement::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.component("moveJoy", moveJoy);
  config.component("rotateJoy", rotateJoy);
  config.object("Gun", Gun);
  config.object("bulletSpawn", bulletSpawn);
  config.templ("bulletPrefab", bulletPrefab);
  config.get("attck_rate", attck_rate);
}

void Movement::awake() { body_ = gameObject().getComponent<Rigidbody>(); }

void Movement::turn(Transform& part, Vec2 stick, float dt) const {
  // A centred stick has no direction, so the part keeps its last heading.
  if (glm::length(stick) < 1e-3f) return;
  const Quat goal = lookRotation(Vec3(stick.x, 0.0f, stick.y));
  // At a step of 0.02 s this covers 15 * 0.02 = 0.3 of the remaining angle. The clamp keeps long
  // steps from turning past the goal.
  part.setRotation(glm::slerp(part.rotation(), goal, clampf(kTurnRate * dt, 0.0f, 1.0f)));
}

void Movement::fixedUpdate() {
  const float dt = world().time().fixedDeltaTime;
  const Vec2 drive = moveJoy ? moveJoy->vector() : Vec2(0.0f);
  if (Rigidbody* b = body_.get()) b->setVelocity(Vec3(drive.x, 0.0f, drive.y) * speed);
  turn(transform(), drive, dt);
  const ui::Joystick* aim = rotateJoy.get();
  if (aim == nullptr) return;
  if (GameObject* gun = Gun.get()) turn(gun->transform(), aim->vector(), dt);
  if (aim->pressed()) shoot();
}

void Movement::shoot() {
  const GameObject* muzzle = bulletSpawn.get();
  const double now = world().time().time;
  if (muzzle == nullptr || bulletPrefab.empty() || now <= delay_) return;
  GameObject* ball =
      world().instantiate(bulletPrefab, muzzle->transform().position(), muzzle->transform().localRotation());
  if (ball == nullptr) return;
  if (Rigidbody* b = ball->getComponent<Rigidbody>()) b->addForce(muzzle->transform().forward() * kShotForce);
  // Set only after a ball really appeared, so a failed spawn does not use up the interval.
  delay_ = now + attck_rate;
}

}  // namespace skirmish
