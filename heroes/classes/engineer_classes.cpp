#include "heroes/classes/class_components.h"
#include "heroes/classes/engineer_controller.h"
#include "heroes/classes/engineer_turret_controller.h"
#include "heroes/classes/turret_health_controller.h"

namespace skirmish {

void registerEngineerClasses(ComponentRegistry& registry) {
  registry.add<EngineerController>("EngineerController");
  registry.add<EngineerTurretController>("EngineerTurretController");
  registry.add<TurretHealthController>("TurretHealthController");
}

}  // namespace skirmish
