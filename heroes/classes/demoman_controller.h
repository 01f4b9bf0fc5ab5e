#pragma once
// The Demoman: grenades from a clip, one per shot (the grenade is in projectiles/).

#include "heroes/hero_controller.h"

namespace skirmish {

class Grenade;

// The unit direction of a throw at `speed` under `gravity` (downwards, positive) that
// lands `across` units along `towards` (horizontal, unit) and `rise` units higher: the
// low arc; 45° when no arc reaches.
Vec3 launchDirection(const Vec3& towards, float across, float rise, float speed, float gravity);

class DemomanController : public HeroController {
 public:
  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;

 private:
  void throwNade(GameObject& muzzle);
  void lobTowardsAimPoint(Grenade& nade);
};

}  // namespace skirmish
