#pragma once
// The hero classes' components, registered by family: the weapon fighters, the Engineer
// with his sentry, and the support classes (Medic, Sniper, Spy).

#include "platform/engine.h"

namespace skirmish {

void registerFighterClasses(ComponentRegistry& registry);
void registerEngineerClasses(ComponentRegistry& registry);
void registerSupportClasses(ComponentRegistry& registry);

}  // namespace skirmish
