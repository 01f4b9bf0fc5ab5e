#pragma once

#include "platform/engine.h"

namespace skirmish {

// Every component of the bots, under its name in the scenes and templates.
void registerBotComponents(ComponentRegistry& registry);

}  // namespace skirmish
