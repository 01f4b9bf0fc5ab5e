#pragma once
// The Soldier: one weapon that fires single shots from a clip, each with a muzzle flash.

#include "heroes/character_controller_m.h"

namespace skirmish {

class SoldierController : public CharacterControllerM {
 public:
  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;
};

}  // namespace skirmish
