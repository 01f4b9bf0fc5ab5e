/*
 * Reads a hero template's numbers and attach points from its config and reports a health or level
 * that its 16-bit field cannot hold.
 */
#include "heroes/character_stat.h"

#include <limits>

namespace skirmish {

void CharacterStat::configure(ConfigReader& config) {
  Component::configure(config);
  // Held as an int until checked: 70000 put straight into a 16-bit field would already have
  // wrapped to 4464.
  int lv = level;
  int hp = maxHealth;
  config.get("level", lv);
  config.get("speed", speed);
  config.get("damage", damage);
  config.get("maxHealth", hp);
  if (hp <= 0 || hp > std::numeric_limits<std::uint16_t>::max()) config.fail("maxHealth", "must be 1..65535");
  if (lv < 0 || lv > std::numeric_limits<std::uint16_t>::max()) config.fail("level", "must be 0..65535");
  level = static_cast<std::uint16_t>(lv);
  maxHealth = static_cast<std::uint16_t>(hp);
  config.object("helmetPos", helmetPos);
  config.object("weapon", weapon);
  config.object("defaultHelmet", defaultHelmet);
  config.object("bone", bone);
  config.object("forNeedTurnOff", forNeedTurnOff);
}

}  // namespace skirmish
