#pragma once
// The Sniper: single shots through a zoom scope (the HUD's). Each shot closes the scope
// view and opens it again a little later, unless the player closed the scope meanwhile.
// One weapon, no clip.

#include "heroes/hero_controller.h"

namespace skirmish {

class SniperController : public HeroController {
 public:
  // The scope opens again this share of `timeShot` after a shot.
  static constexpr float kScopeBackShare = 0.6f;

  void Fire() override;
  void _Shoot() override;
  void Ultimate() override;

 private:
  Routine ScopeBack();

  RoutineHandle scopeBack_;
};

}  // namespace skirmish
