#pragma once
// The hero on the home turntable: its numbers for the home screen's texts, where worn
// items attach, and its animation events (shots and throws of a dance, the dance's end).
// The values are the hero template's, written beside them by the content tools.
//
// Settings: {"type": "HeroShopController", "speed": 5, "damage": 10, "maxHealth": 100,
// "weapon": "...", "helmetPos": "...", "defaultHelmet": "...", "bone": "...",
// "forNeedTurnOff": "...", "shotPoint": ["..."], "projectile": "templates/...",
// "throwObject": "...", "shootSound": "clip"}.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace skirmish {

class HeroShopController final : public Component {
 public:
  void configure(ConfigReader& config) override;
  // The animation events "_Shoot", "_Throw", "_EndThrow", "_EndShoot", "_DanceEnd" (and
  // the clips' "EndDance", the same end). It sits on the animated model's object.
  bool invokeMethod(std::string_view method) override;

  void _Shoot();
  void _Throw();
  void _EndThrow();
  void _EndShoot() { shotIndex_ = 0; }
  void _DanceEnd();

  float speed = 0.0f;
  float damage = 0.0f;
  std::uint16_t maxHealth = 0;
  Ref<GameObject> weapon;
  Ref<GameObject> helmetPos;
  Ref<GameObject> defaultHelmet;
  Ref<GameObject> bone;
  Ref<GameObject> forNeedTurnOff;

 private:
  void playShootSound();

  std::vector<Ref<GameObject>> shotPoints_;
  std::string projectile_;
  Ref<GameObject> throwObject_;
  std::string shootSound_;
  std::size_t shotIndex_ = 0;
};

}  // namespace skirmish
