#pragma once
// Which of the 32 object layers collide with which, and the layers' names. Read from
// assets/physics/layers.json: {"names": {"8": "Cage"}, "ignore": [[8, 0], ...]}.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/engine/assets.h"

namespace skirmish {

// Bit n set: layer n takes part.
using LayerMask = std::uint32_t;
constexpr int kLayerCount = 32;
constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask layerBit(int layer) { return LayerMask{1} << static_cast<unsigned>(layer); }

class LayerMatrix {
 public:
  // Every layer collides with every layer; only layer 0 has a name ("Default").
  LayerMatrix();
  // Names and ignored pairs from a file's JSON; a bad entry names itself in the error.
  static Result<LayerMatrix> fromJson(const Json& json);

  // Whether objects on these layers collide, take part in each other's triggers and
  // block the character mover. Symmetric; layers outside 0..31 never collide.
  bool collides(int a, int b) const;
  void setIgnored(int a, int b, bool ignored);
  // Layers that collide with `layer`.
  LayerMask collisionMask(int layer) const;

  // -1 for an unknown name.
  int layerFromName(std::string_view name) const;
  // Empty for an unnamed layer.
  std::string_view layerName(int layer) const;
  // The mask of the named layers; unknown names add nothing.
  LayerMask maskOf(std::initializer_list<std::string_view> names) const;

 private:
  std::array<LayerMask, kLayerCount> collides_;
  std::array<std::string, kLayerCount> names_;
};

}  // namespace skirmish
