#pragma once
// Rendering: what the renderer draws besides meshes and widgets, as components whose state
// it reads each frame (headless worlds keep the same state, so tests check it):
//   - Camera (platform/render/camera.h): the view and its field of view;
//   - BeamEffect (platform/render/beam_effect.h): a line from an origin to an end point
//     that grows when switched on, follows its end point and fades out after a delay.
//
// Set-up: `registerRenderComponents(registry)` so scene files may use them; no world
// system is needed (each component advances in its own per-frame calls).

#include "platform/render/beam_effect.h"
#include "platform/render/camera.h"
#include "platform/render/render_components.h"
