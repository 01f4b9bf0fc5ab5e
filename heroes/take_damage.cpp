/*
 * Turns trigger contacts on a hero or tank into hits on its health controller. Bullets count once,
 * on entry, while thrown fire counts on every stay callback for as long as the contact lasts; both
 * go through the same checks in hit.
 */
#include "heroes/take_damage.h"

#include "heroes/character.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "match/match_properties.h"
#include "platform/physics.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

void TakeDamage::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("isTank", isTank);
}

void TakeDamage::awake() {
  // A controller that is already assigned wins; the search through the parents is only the
  // fallback.
  if (!healthController) healthController = gameObject().getComponentInParent<HealthController>(true);
}

void TakeDamage::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag("Bullet")) hit(other);
}

void TakeDamage::onTriggerStay(Collider& other) {
  if (other.gameObject().compareTag("ThrowFire")) hit(other);
}

void TakeDamage::hit(Collider& other) {
  const Damage* damage = other.gameObject().getComponent<Damage>();
  HealthController* health = healthController.get();
  if (damage == nullptr || health == nullptr) return;
  if (isTank) {
    const RealtimeClient* net = world().system<RealtimeClient>();
    // In a room only the master client applies hits to a tank, so one bullet seen by four clients
    // is not counted four times.
    if (net != nullptr && net->inRoom() && !net->isMasterClient()) return;
  }
  // A shot whose attacker has left hurts nobody.
  const MatchProperties* roster = MatchProperties::instance(world());
  if (roster == nullptr || roster->getCharacter(damage->attackerID()) == nullptr) return;
  health->TakeHit(*damage);
}

}  // namespace skirmish
