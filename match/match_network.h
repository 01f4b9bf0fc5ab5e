#pragma once
// Small network helpers of the match.

#include "platform/engine.h"

namespace skirmish {

// Removes an object on every client when it was spawned over the network, else here only.
void destroyOverNetwork(GameObject& object);

}  // namespace skirmish
