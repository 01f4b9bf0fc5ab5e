#pragma once
// "MeshMaterials": a mesh and the material set it wears. Team colours swap the set; the
// renderer draws whichever set is worn, in the colour of its first material (see
// materials.h), reading it every frame.
//
// Settings: {"type": "MeshMaterials", "materials": ["Soldier_Body_Red"],
//            "shape": "box", "size": [0.3, 0.4, 0.2],
//            "bones": [{"bone": "Hips", "radius": 0.15}, ...]}
// - shape "box", "sphere" or "capsule" (optional; default: none): what is drawn, centred
//   on the object and turned and scaled with it. `size` is the box's full size, a sphere's
//   diameter (x), a capsule's diameter (x) and end-to-end height along y (y).
// - shape "bones": a skeleton. Each entry names a bone by its path below this object's
//   parent; a capsule of the entry's radius runs from the bone's parent to the bone, so
//   the animator's poses move it.
// An object with materials and no shape draws as its collider when it has one, else as
// nothing but its bones' entries elsewhere.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace skirmish {

class MeshMaterials : public Component {
 public:
  enum class Shape { None, Box, Sphere, Capsule, Bones };
  struct Bone {
    std::string path;  // below the object's parent
    float radius = 0.1f;
    Ref<GameObject> object;  // found at awake; empty when the path names nothing
  };

  void configure(ConfigReader& config) override;
  void awake() override;

  const std::vector<std::string>& materials() const { return materials_; }
  void setMaterials(const std::vector<std::string>& materials) { materials_ = materials; }

  Shape shape() const { return shape_; }
  const Vec3& size() const { return size_; }
  const std::vector<Bone>& bones() const { return bones_; }

 private:
  void readBones(ConfigReader& config);

  std::vector<std::string> materials_;
  Shape shape_ = Shape::None;
  Vec3 size_{1.0f};
  std::vector<Bone> bones_;
};

}  // namespace skirmish
