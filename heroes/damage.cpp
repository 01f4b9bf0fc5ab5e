/*
 * Reads a hit's amount and wrench flag from the config and stamps the shot with its attacker.
 */
#include "heroes/damage.h"

#include "heroes/character.h"

namespace skirmish {

void Damage::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("damage", damage);
  config.get("canFix", canFix);
}

void Damage::SetAttacker(Character& attacker) {
  character = attacker;
  attackerID_ = attacker.playerID;
}

}  // namespace skirmish
