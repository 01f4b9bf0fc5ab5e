#pragma once
// The Scout: a quick gun with a clip, and fists. The double jump lives in the movement.

#include "heroes/classes/fist_fighter.h"

namespace skirmish {

class ScoutController : public FistFighter {
 public:
  static constexpr float kFistFactor = 0.5f;

  static constexpr int kPunchVariants = 2;  // "Random" 0..1

  ScoutController() : FistFighter(kFistFactor, kPunchVariants) {}

  void _Shoot() override;
  void Fire() override;
  void Ultimate() override;

 private:
  void shootGun();
};

}  // namespace skirmish
