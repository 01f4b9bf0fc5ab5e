/*
 * Kills a player's hero on entry, passing its own id as the killer; only the client that owns the
 * hero acts, so other copies ignore the touch.
 */
#include "heroes/kill_zone.h"

#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "platform/physics.h"

namespace skirmish {

void KillZone::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  Character* hero = other.gameObject().getComponent<Character>();
  if (hero == nullptr || hero->isBot || !hero->isMine()) return;
  if (HealthController* health = hero->healthController.get()) health->Death(hero->playerID);
}

}  // namespace skirmish
