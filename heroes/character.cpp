#include "heroes/character.h"

namespace skirmish {

void Character::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("heroID", heroID);
  config.get("heroName", heroName);
  config.get("isROBOT", isROBOT);
}

}  // namespace skirmish
