#pragma once
// A robot's gun: its animation events ("_Shoot", "_EndShoot") fire that gun of the robot.
// Scene type "BotGun" {indexGun}.

#include "platform/engine.h"

namespace skirmish {

class RobotController;

class BotGun : public Component {
 public:
  void configure(ConfigReader& config) override;
  void start() override;
  bool invokeMethod(std::string_view method) override;

  int indexGun = 0;
  Ref<RobotController> robotController;
};

}  // namespace skirmish
