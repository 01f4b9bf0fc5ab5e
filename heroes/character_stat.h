#pragma once
// A hero template's numbers and attach points; the code holds no per-hero values.

#include <cstdint>

#include "platform/engine.h"

namespace skirmish {

class CharacterStat : public Component {
 public:
  void configure(ConfigReader& config) override;

  std::uint16_t level = 1;  // not used in the match
  float speed = 5.0f;       // walking speed
  float damage = 10.0f;     // base damage of one hit
  std::uint16_t maxHealth = 100;
  Ref<GameObject> helmetPos;       // where a worn helmet sits
  Ref<GameObject> weapon;          // the weapon the home screen shows
  Ref<GameObject> defaultHelmet;   // hidden while a helmet is worn
  Ref<GameObject> bone;            // root bone for miscellaneous items
  Ref<GameObject> forNeedTurnOff;  // hidden by some miscellaneous items
};

}  // namespace skirmish
