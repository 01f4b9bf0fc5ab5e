#pragma once
// Rendering: what the renderer draws, as components whose state it reads each frame
// (headless worlds keep the same state, so tests check it), and the headless half of
// drawing (which camera, which shapes, which colours); platform/window draws it with GL.
//   - Camera (camera.h): the view and its field of view; `activeCamera` (active_camera.h)
//     picks the one drawn through;
//   - MeshMaterials (mesh_materials.h): a mesh's material set and its shape or skeleton;
//   - BeamEffect (beam_effect.h): a line from an origin to an end point that grows when
//     switched on, follows its end point and fades out after a delay;
//   - MaterialColours (materials.h): colours by material name, from
//     assets/render/materials.json;
//   - DrawList and collectWorld (draw_list.h): the frame's shapes; View (view.h): the
//     matrices of a camera or of a view from above the level.
//
// Set-up: `registerRenderComponents(registry)` so scene files may use them, and
// `addCameraOrder(world)` before a scene loads so `activeCamera` knows the order.

#include "platform/render/active_camera.h"
#include "platform/render/beam_effect.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/materials.h"
#include "platform/render/mesh_materials.h"
#include "platform/render/render_components.h"
#include "platform/render/view.h"
