#pragma once
// Registers the match's component types under the names scene files use.

#include "platform/engine.h"

namespace skirmish {

void registerMatchComponents(ComponentRegistry& registry);

}  // namespace skirmish
