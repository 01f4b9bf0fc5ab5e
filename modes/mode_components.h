#pragma once

#include "platform/engine.h"

namespace skirmish {

// Every component of the match modes, under its name in the scenes and templates.
void registerModeComponents(ComponentRegistry& registry);

}  // namespace skirmish
