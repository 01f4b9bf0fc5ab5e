#include "heroes/classes/class_components.h"

namespace skirmish {

void registerEngineerClasses(ComponentRegistry& registry) { (void)registry; }

}  // namespace skirmish
