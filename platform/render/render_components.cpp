/*
 * Puts the render layer's component classes into the given registry, each under a string equal to
 * its class name.
 */
#include "platform/render/render_components.h"

#include "platform/render/beam_effect.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_materials.h"

namespace skirmish {

void registerRenderComponents(ComponentRegistry& registry) {
  registry.add<BeamEffect>("BeamEffect");
  registry.add<Camera>("Camera");
  registry.add<MeshMaterials>("MeshMaterials");
}

}  // namespace skirmish
