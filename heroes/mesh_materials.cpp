/*
 * Reads the mesh's starting material set from its config.
 */
#include "heroes/mesh_materials.h"

namespace skirmish {

void MeshMaterials::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("materials", materials_);
}

}  // namespace skirmish
