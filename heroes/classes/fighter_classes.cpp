/*
 * Binds the five weapon fighters' controllers to their registry names. The names are plain
 * strings, so renaming a class does not change them, and whatever looks a component up by name
 * depends on that.
 */
#include "heroes/classes/class_components.h"
#include "heroes/classes/demoman_controller.h"
#include "heroes/classes/heavy_controller.h"
#include "heroes/classes/pyro_controller.h"
#include "heroes/classes/scout_controller.h"
#include "heroes/classes/soldier_controller.h"

namespace skirmish {

void registerFighterClasses(ComponentRegistry& registry) {
  registry.add<ScoutController>("ScoutController");
  registry.add<SoldierController>("SoldierController");
  registry.add<PyroController>("PyroController");
  registry.add<DemomanController>("DemomanController");
  registry.add<HeavyController>("HeavyController");
}

}  // namespace skirmish
