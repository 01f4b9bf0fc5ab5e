#pragma once
// "AudioListener": the ears of the world, usually on the active camera (parent it to move
// it). Settings: {"type": "AudioListener", "enabled": true}.

#include "platform/engine/component.h"

namespace skirmish {

class World;

class AudioListener final : public Component {};

// The enabled listener of an active object, or null (the first one when there are several).
AudioListener* activeListener(World& world);

}  // namespace skirmish
