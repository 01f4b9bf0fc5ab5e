#pragma once
// Reading a clip at a time: linear keys, looping, root motion. Pure functions; no allocation.

#include <vector>

#include "platform/animation/animator_controller.h"

namespace skirmish {

// The clip time shown after `stateTime` seconds in a state: wrapped for a loop, held at the
// end for a one-shot.
float clipTimeAt(const AnimationClip& clip, float stateTime);

// Linear between neighbouring keys; the first or last key outside them. Keys must not be empty.
Vec3 sampleKeys(const std::vector<VectorKey>& keys, float time);
// Spherical linear between neighbouring keys.
Quat sampleKeys(const std::vector<RotationKey>& keys, float time);

// The root position after `stateTime` seconds, counting the travel of every finished loop,
// so that the difference of two calls is the motion between them. Zero without root keys.
Vec3 rootPositionAt(const AnimationClip& clip, float stateTime);

}  // namespace skirmish
