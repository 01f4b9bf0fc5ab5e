/*
 * Turns trigger contacts into hits: "Bullet" colliders count on entry and "ThrowFire" ones for as
 * long as they stay, and both go through hit() to the health controller's TakeHit().
 */
#include "heroes/damage_receiver.h"

#include "heroes/character.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/match_hooks.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

void DamageReceiver::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("isTank", isTank);
}

void DamageReceiver::awake() {
  // A receiver without a configured controller takes the one found on its own object or a parent.
  if (!healthController) healthController = gameObject().getComponentInParent<HealthController>(true);
}

void DamageReceiver::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag("Bullet")) hit(other);
}

void DamageReceiver::onTriggerStay(Collider& other) {
  if (other.gameObject().compareTag("ThrowFire")) hit(other);
}

void DamageReceiver::hit(Collider& other) {
  const Damage* damage = other.gameObject().getComponent<Damage>();
  HealthController* health = healthController.get();
  if (damage == nullptr || health == nullptr) return;
  if (isTank) {
    const RealtimeClient* net = world().system<RealtimeClient>();
    // In a room only the master client counts hits on the tank; outside a room the local client
    // does.
    if (net != nullptr && net->inRoom() && !net->isMasterClient()) return;
  }
  // A shot whose attacker has left hurts nobody.
  const RosterHooks* roster = RosterHooks::of(world());
  if (roster == nullptr || roster->getCharacter(damage->attackerID()) == nullptr) return;
  health->TakeHit(*damage);
}

}  // namespace skirmish
