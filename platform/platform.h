#pragma once
// Puts the platform layer together for a world: every component type of the layer under
// its file name, and the systems a client world runs, in frame order (physics and
// navigation first, so animation and widgets see this frame's poses).
//
// The realtime client is not among them: it needs a link to the service, which whoever
// makes the world chooses (RealtimeClient::addTo, or a Simulation).

#include "platform/engine.h"

namespace skirmish {

// Physics, navigation, animation, widgets, audio and network views.
void registerPlatformComponents(ComponentRegistry& registry);
// Adds the physics, navigation, animation, widget and audio systems; call it right after
// making the world, before any scene is loaded.
void addPlatformSystems(World& world);

}  // namespace skirmish
