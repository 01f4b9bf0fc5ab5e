#pragma once
// A mesh of a hero and the material set it wears ("MeshMaterials" {materials: [...]}).
// Team colours swap the set; the renderer draws whichever set is worn.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace skirmish {

class MeshMaterials : public Component {
 public:
  void configure(ConfigReader& config) override;

  const std::vector<std::string>& materials() const { return materials_; }
  void setMaterials(const std::vector<std::string>& materials) { materials_ = materials; }

 private:
  std::vector<std::string> materials_;
};

}  // namespace skirmish
