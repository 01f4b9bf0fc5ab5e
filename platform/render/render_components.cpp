#include "platform/render/render_components.h"

#include "platform/render/beam_effect.h"
#include "platform/render/camera.h"

namespace skirmish {

void registerRenderComponents(ComponentRegistry& registry) {
  registry.add<BeamEffect>("BeamEffect");
  registry.add<Camera>("Camera");
}

}  // namespace skirmish
