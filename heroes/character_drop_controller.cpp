/*
 * Gives a body a push towards negative z on start and schedules the object's destruction after
 * kLifeSeconds. The first collision turns gravity on and triggers the death animation; death_
 * makes later collisions do nothing.
 */
#include "heroes/character_drop_controller.h"

#include "platform/animation.h"
#include "platform/physics.h"

namespace skirmish {

void CharacterDropController::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("animator", animator);
  config.component("mBody", mBody);
}

void CharacterDropController::start() {
  if (Rigidbody* body = mBody.get()) body->addForce(Vec3(0.0f, 0.0f, -kPush), ForceMode::Force);
  world().destroy(gameObject(), kLifeSeconds);
}

void CharacterDropController::onCollisionEnter(const Collision&) {
  if (death_) return;
  death_ = true;
  if (Rigidbody* body = mBody.get()) body->setUseGravity(true);
  if (Animator* a = animator.get()) {
    a->setInteger("DeathType", 0);
    a->setTrigger("Death");
  }
}

}  // namespace skirmish
