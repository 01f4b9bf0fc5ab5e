#pragma once
// Registers the front end's component types under the names scene files use.

#include "platform/engine.h"

namespace skirmish {

void registerFrontendComponents(ComponentRegistry& registry);

}  // namespace skirmish
