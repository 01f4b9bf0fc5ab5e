#pragma once
// The hero's weapon and ability controller. The class controllers derive from it; what
// is here so far is what every hero does the same way: wearing cosmetics.

#include <string>

#include "platform/engine.h"

namespace skirmish {

class Character;

class CharacterControllerM : public Component {
 public:
  void awake() override;

  // Puts on "Items/Helmets/<id>" at the helmet point (hiding the default helmet) or
  // "Items/Miscs/<id>" on the root bone; the owner tells every client, those that join
  // later included. A name that could leave its folder is refused; an item without a
  // template wears nothing.
  void WearHelmet(const std::string& helmet);
  void WearMisc(const std::string& misc);

  const std::string& helmet() const { return helmet_; }
  const std::string& misc() const { return misc_; }

 private:
  GameObject* wearItem(const std::string& folder, const std::string& id, GameObject* at);

  Ref<Character> character_;
  Ref<GameObject> helmetObject_;
  Ref<GameObject> miscObject_;
  std::string helmet_;
  std::string misc_;
};

}  // namespace skirmish
