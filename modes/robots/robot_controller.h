#pragma once
// The control of a robot hero (robot waves): the shared hero control, plus the shot of
// each of the robot's guns, which the gun's own animation events ask for.

#include "heroes/character_controller_m.h"

namespace skirmish {

class RobotController : public CharacterControllerM {
 public:
  using CharacterControllerM::_Shoot;
  // One shot from `shootPoints[gunPoint]` with the robot's damage; an index out of range
  // fires nothing.
  void _Shoot(int gunPoint);
};

}  // namespace skirmish
