#pragma once
// How the client executable puts a world together: every component type the game files
// use, and every platform system a client world runs.

#include <iosfwd>
#include <memory>

#include "platform/engine.h"

namespace skirmish {

std::shared_ptr<const ComponentRegistry> clientRegistry();
// A headless client world on the embedded defaults.
std::unique_ptr<World> makeClientWorld(WorldOptions options);
// Loads `scene` and steps `frames` frames; 0 on success.
int runScene(int scene, int frames, std::ostream& out, std::ostream& err);

}  // namespace skirmish
