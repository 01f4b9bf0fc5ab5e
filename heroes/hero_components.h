#pragma once
// The scene and template type names of the hero components.

#include "platform/engine.h"

namespace skirmish {

void registerHeroComponents(ComponentRegistry& registry);

}  // namespace skirmish
