#include "modes/mode_components.h"

#include "modes/ctf/vali_controller.h"
#include "modes/robots/arena_mvm_controller.h"
#include "modes/robots/robot_controller.h"

namespace skirmish {

void registerModeComponents(ComponentRegistry& registry) {
  registry.add<ArenaMvMController>("ArenaMvMController");
  registry.add<RobotController>("RobotController");
  registry.add<ValiController>("ValiController");
}

}  // namespace skirmish
