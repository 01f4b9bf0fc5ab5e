/*
 * Switches a character between animated and limp: the animator goes off while limp, and unless
 * `isMainCharacter` is set, the limbs' colliders and gravity come on in place of the main
 * collider. awake collects the limb bodies that setLimbs needs, and start then puts everything in
 * the animated state.
 */
#include "heroes/ragdoll.h"

#include "platform/animation.h"
#include "platform/physics.h"

namespace skirmish {

void Ragdoll::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("isMainCharacter", isMainCharacter);
  config.component("mainCollider", mainCollider);
  config.components("col", col);
  config.component("animator", animator);
}

void Ragdoll::awake() {
  rb_.clear();
  for (const Ref<Collider>& limb : col) {
    const Collider* c = limb.get();
    rb_.push_back(c != nullptr ? c->gameObject().getComponent<Rigidbody>() : nullptr);
  }
}

void Ragdoll::start() { SetRagdoll(false); }

void Ragdoll::SetRagdoll(bool on) {
  // Ends the timer of an earlier limp, which would otherwise switch the limbs off too soon in a
  // new one.
  stopRoutine(rest_);
  if (Animator* a = animator.get()) a->setEnabled(!on);
  if (!isMainCharacter) {
    if (Collider* main = mainCollider.get()) main->setEnabled(!on);
    setLimbs(on);
    // After the switches: a collider leaving the physics scene forgets its ignored pairs.
    keepLimbsOffMain();
  } else if (!on) {
    setLimbs(false);
  }
  if (on) rest_ = startRoutine(RestAfterLimp());
}

Routine Ragdoll::RestAfterLimp() {
  co_await Seconds(kLimpSeconds);
  // Only the limbs are switched off; the animator stays disabled until SetRagdoll(false).
  setLimbs(false);
}

void Ragdoll::setLimbs(bool physical) {
  for (const Ref<Rigidbody>& body : rb_) {
    if (Rigidbody* b = body.get()) b->setUseGravity(physical);
  }
  for (const Ref<Collider>& limb : col) {
    if (Collider* c = limb.get()) c->setEnabled(physical);
  }
}

void Ragdoll::keepLimbsOffMain() {
  PhysicsWorld* physics = world().system<PhysicsWorld>();
  Collider* main = mainCollider.get();
  if (physics == nullptr || main == nullptr) return;
  for (const Ref<Collider>& limb : col) {
    if (Collider* c = limb.get()) physics->ignoreCollision(*c, *main);
  }
}

}  // namespace skirmish
