#pragma once
// The Soldier: one weapon that fires single shots from a clip, each with a muzzle flash.

#include "heroes/hero_controller.h"

namespace skirmish {

class SoldierController : public HeroController {
 public:
  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;
};

}  // namespace skirmish
