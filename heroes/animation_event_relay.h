#pragma once
// Relays a hero model's animation events to the hero: shots, the end of an attack and
// the end of a dance.

#include <string_view>

#include "platform/engine.h"

namespace skirmish {

class Character;
class CharacterStat;

class AnimationEventRelay : public Component {
 public:
  void configure(ConfigReader& config) override;
  void start() override;
  bool invokeMethod(std::string_view method) override;

  Ref<CharacterStat> characterStat;  // a home-screen model, which has no hero

 private:
  void endDance();

  Ref<Character> character_;
};

}  // namespace skirmish
