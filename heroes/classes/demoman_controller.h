#pragma once
// The Demoman: grenades from a clip, one per shot (the grenade is in projectiles/).

#include "heroes/character_controller_m.h"

namespace skirmish {

class DemomanController : public CharacterControllerM {
 public:
  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;

 private:
  void throwNade(GameObject& muzzle);
};

}  // namespace skirmish
