#include "heroes/classes/class_components.h"

namespace skirmish {

void registerSupportClasses(ComponentRegistry& registry) { (void)registry; }

}  // namespace skirmish
