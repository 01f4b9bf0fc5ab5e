#pragma once
// Registration of the render layer's components.

#include "platform/engine/assets.h"

namespace skirmish {

// Registers "BeamEffect", "Camera" and "MeshMaterials".
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace skirmish
