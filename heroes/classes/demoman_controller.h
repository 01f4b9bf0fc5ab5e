#pragma once
// The Demoman: grenades from a clip, one per shot (the grenade is in projectiles/).

#include "heroes/hero_controller.h"

namespace skirmish {

class DemomanController : public HeroController {
 public:
  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;

 private:
  void throwNade(GameObject& muzzle);
};

}  // namespace skirmish
