#pragma once
// The colours things are drawn in, from assets/render/materials.json:
//   {"background": [r, g, b],          the clear colour where nothing is drawn
//    "fallback": [r, g, b, a],         a name nothing else matches
//    "endings": {"_Red": [...], "_Blue": [...]},   a material named by its ending
//    "materials": {"Spy_Invisible": [r, g, b, a], "Ground": [...], ...},
//    "colliderLayers": [0, 9, 10]}   layers whose solid colliders draw without a mesh
// A material's own entry wins over its ending. Level geometry has no material: a collider
// takes the entry of its object's name or the nearest parent's that has one
// ("Walls", "Base0"). Colours are RGBA 0..1; an alpha below 1 draws see-through.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/math.h"
#include "common/result.h"
#include "platform/engine/assets.h"

namespace skirmish {

class Transform;

class MaterialColours {
 public:
  // The table of `render/materials.json` under the assets; an error names the bad field.
  static Result<MaterialColours> load(const Assets& assets);
  static Result<MaterialColours> fromJson(const Json& json);

  // The colour of a material name. No allocation.
  Vec4 colour(std::string_view material) const;
  // The entry of the object's name or its nearest parent's; the fallback when none has one.
  Vec4 colourOfObject(const Transform& object) const;
  const Vec3& background() const { return background_; }
  // Bit i: solid colliders on layer i are drawn when their object has no mesh (level
  // geometry, gates, projectiles); hero bodies are left to their skeletons. Default: all.
  std::uint32_t colliderLayers() const { return colliderLayers_; }

 private:
  Vec3 background_{0.5f, 0.6f, 0.7f};
  Vec4 fallback_{0.8f, 0.8f, 0.8f, 1.0f};
  std::uint32_t colliderLayers_ = 0xffffffffu;
  std::vector<std::pair<std::string, Vec4>> endings_;
  std::map<std::string, Vec4, std::less<>> materials_;
};

}  // namespace skirmish
