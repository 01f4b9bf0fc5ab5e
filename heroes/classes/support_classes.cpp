/*
 * Adds the Medic, Sniper and Spy controllers to the component registry, each under a string equal
 * to its class name.
 */
#include "heroes/classes/class_components.h"
#include "heroes/classes/medic_controller.h"
#include "heroes/classes/sniper_controller.h"
#include "heroes/classes/spy_controller.h"

namespace skirmish {

void registerSupportClasses(ComponentRegistry& registry) {
  registry.add<MedicController>("MedicController");
  registry.add<SniperController>("SniperController");
  registry.add<SpyController>("SpyController");
}

}  // namespace skirmish
