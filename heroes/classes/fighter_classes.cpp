#include "heroes/classes/class_components.h"

namespace skirmish {

void registerFighterClasses(ComponentRegistry& registry) { (void)registry; }

}  // namespace skirmish
