/*
 * Throws a grenade and sets it off once, on touching a hero of another team or when the fuse ends.
 * SetupNade gives the blast's Damage its attacker and amount, pushes the body and starts the fuse.
 * Both triggers end in Explode, where `exed_` lets only the first through; it stops the body,
 * swaps the model for the effect and leaves Blast to switch the damage zone on and off.
 */
#include "heroes/projectiles/grenade.h"

#include "heroes/character.h"
#include "heroes/damage.h"
#include "heroes/projectiles/blast.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
constexpr float kFuseTime = 3.0f;
constexpr float kRemoveAfter = 3.0f;
constexpr float kSpin = 0.2f;
}  // namespace

void Grenade::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("body", body);
  config.get("force", force);
  config.object("explosion", explosion);
  config.object("nade", nade);
  config.component("damageManager", damageManager);
  config.object("colliderDamage", colliderDamage);
  config.component("capsule", capsule);
  config.component("sphereCollider", sphereCollider);
}

void Grenade::awake() {
  // The grenade's own body and colliders unless the template names others.
  if (!body) body = gameObject().getComponent<Rigidbody>();
  if (!sphereCollider) sphereCollider = gameObject().getComponent<SphereCollider>();
  if (!capsule) capsule = gameObject().getComponent<CapsuleCollider>();
}

void Grenade::SetupNade(Character& thrower, float damage) {
  character = thrower;
  if (Damage* zone = damageManager.get()) {
    zone->SetAttacker(thrower);
    zone->damage = damage;
  }
  if (Rigidbody* b = body.get()) {
    b->addForce(transform().forward() * force);
    b->addTorque(kForward * kSpin);
  }
  startRoutine(Fuse());
}

void Grenade::onTriggerEnter(Collider& other) {
  if (exed_ || !other.gameObject().compareTag("Player")) return;
  // The touched collider may sit on a child of the hero, so the search goes up through the
  // parents.
  const Character* touched = other.gameObject().getComponentInParent<Character>(true);
  const Character* thrower = character.get();
  // With no thrower there is no team to compare, so the touch does nothing.
  if (touched == nullptr || thrower == nullptr || touched->team == thrower->team) return;
  Explode();
}

Routine Grenade::Fuse() {
  co_await Seconds(kFuseTime);
  Explode();
}

void Grenade::Explode() {
  if (exed_) return;
  exed_ = true;
  transform().setRotation(kIdentityRotation);
  if (Rigidbody* b = body.get()) b->setKinematic(true);
  if (GameObject* e = explosion.get()) e->setActive(true);
  if (Collider* c = capsule.get()) c->setEnabled(false);
  if (Collider* c = sphereCollider.get()) c->setEnabled(false);
  if (GameObject* n = nade.get()) n->setActive(false);
  startRoutine(Blast());
  // Removal waits 3 s, longer than the 0.75 s Blast needs to switch the zone off again.
  world().destroy(gameObject(), kRemoveAfter);
}

Routine Grenade::Blast() {
  if (GameObject* zone = colliderDamage.get()) zone->setActive(true);
  co_await Seconds(kBlastSeconds);
  if (GameObject* zone = colliderDamage.get()) zone->setActive(false);
}

}  // namespace skirmish
