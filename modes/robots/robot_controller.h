#pragma once
// The control of a robot hero (robot waves): the shared hero control, plus the shot of
// each of the robot's guns, which the gun's own animation events ask for.

#include "heroes/hero_controller.h"

namespace skirmish {

class RobotController : public HeroController {
 public:
  using HeroController::_Shoot;
  // One shot from `shootPoints[gunPoint]` with the robot's damage; an index out of range
  // fires nothing.
  void _Shoot(int gunPoint);
};

}  // namespace skirmish
