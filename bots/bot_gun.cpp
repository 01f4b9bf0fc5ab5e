/*
 * Turns two named animation events into calls on the parent robot, which start() looks up unless
 * it is already set. A known event counts as handled even without a robot; other names return
 * false.
 */
#include "bots/bot_gun.h"

#include "modes/robots/robot_controller.h"

namespace skirmish {

void BotGun::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("indexGun", indexGun);
}

void BotGun::start() {
  if (!robotController) robotController = gameObject().getComponentInParent<RobotController>(true);
}

bool BotGun::invokeMethod(std::string_view method) {
  RobotController* robot = robotController.get();
  if (method == "_Shoot") {
    if (robot != nullptr) robot->_Shoot(indexGun);
    return true;
  }
  if (method == "_EndShoot") {
    if (robot != nullptr) robot->_EndShoot();
    return true;
  }
  return false;
}

}  // namespace skirmish
