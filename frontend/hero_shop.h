#pragma once
// One hero's card of the shop's class list: which hero, its name (also the tag of the
// catalogue items that fit it) and the showcase template the turntable shows.
//
// Settings: {"type": "HeroShop", "id": 0, "nameHero": "Soldier",
// "heroPrefap": "Characters/Showcase/Soldier", "lockPanel": "..."}. The card's
// button calls "Select".

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace skirmish {

class HeroShop final : public Component {
 public:
  void configure(ConfigReader& config) override;
  bool invokeMethod(std::string_view method) override;

  // Chooses this hero without equipment and shows it.
  void Select();

  int id = 0;
  std::string nameHero;
  std::string heroPrefap;
  Ref<GameObject> lockPanel;
};

}  // namespace skirmish
