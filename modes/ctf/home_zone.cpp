/*
 * Keeps a single intruder record, written by trigger entries and cleared by ResetCollider when
 * someone leaves or the recorded one dies or hides. Readers go through attacker(), which checks
 * the record again at the time of the call.
 */
#include "modes/ctf/home_zone.h"

#include "heroes/health_controller.h"

namespace skirmish {

namespace {
bool intruderTag(const GameObject& o) { return o.compareTag("Player") || o.compareTag("Turret"); }

bool present(const HealthController& health) { return !health.death && !health.hided; }
}  // namespace

void HomeZone::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("team", team);
  if (!isPlayableTeam(team)) config.fail("team", "must be 0 or 1");
  if (config.has("boxCollider")) {
    config.component("boxCollider", boxCollider, true);
  } else {
    boxCollider = gameObject().getComponent<BoxCollider>();
  }
  if (!boxCollider) config.fail("boxCollider", "the zone needs a box collider");
}

HealthController* HomeZone::attacker() const {
  HealthController* health = enemyAttack.get();
  return health != nullptr && present(*health) ? health : nullptr;
}

// With no record nothing is reset, so an empty zone does not switch its box in each physics step.
void HomeZone::fixedUpdate() {
  // Killed or hidden inside sends no exit: the zone forgets him and looks again.
  if (enemyAttack && attacker() == nullptr) ResetCollider();
}

void HomeZone::onTriggerEnter(Collider& other) {
  if (!intruderTag(other.gameObject())) return;
  HealthController* health = other.gameObject().getComponent<HealthController>();
  if (health == nullptr || health->team == team || !present(*health)) return;
  // A later entry replaces an earlier one, so with two enemies inside the second is recorded.
  enemyAttack = health;
}

// It does not ask who left: a hero of the zone's own team, or an enemy not on record, resets it
// too.
void HomeZone::onTriggerExit(Collider& other) {
  if (resetting_ || !intruderTag(other.gameObject())) return;
  ResetCollider();
}

void HomeZone::ResetCollider() {
  enemyAttack = Ref<HealthController>();
  BoxCollider* box = boxCollider.get();
  if (box == nullptr) return;
  // Raised around the switch, as an exit raised by it would otherwise call ResetCollider again
  // from within itself.
  resetting_ = true;
  box->setEnabled(false);
  box->setEnabled(true);
  resetting_ = false;
}

}  // namespace skirmish
