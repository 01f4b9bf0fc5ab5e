/*
 * Pushes the ejected body on start and lets it fall and play its death at the first collision.
 */
#include "heroes/ejected_body.h"

#include "platform/animation.h"
#include "platform/physics.h"

namespace skirmish {

void EjectedBody::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("animator", animator);
  config.component("mBody", mBody);
}

void EjectedBody::start() {
  if (Rigidbody* body = mBody.get()) body->addForce(Vec3(0.0f, 0.0f, -kPush), ForceMode::Force);
  // The removal is scheduled at once, so a body that hits nothing still disappears.
  world().destroy(gameObject(), kLifeSeconds);
}

void EjectedBody::onCollisionEnter(const Collision&) {
  // Later contacts, such as bounces, must not restart the death animation.
  if (death_) return;
  death_ = true;
  if (Rigidbody* body = mBody.get()) body->setUseGravity(true);
  if (Animator* a = animator.get()) {
    a->setInteger("DeathType", 0);
    a->setTrigger("Death");
  }
}

}  // namespace skirmish
