/*
 * Holds one 32-bit row per layer, where bit b of row a says that a and b collide, beside an array
 * of layer names. fromJson starts from the default matrix and clears pairs through setIgnored,
 * which writes both rows and so keeps the matrix symmetric. Layer numbers are range-checked before
 * they index an array, and a bad one gives false, 0 or an empty text.
 */
#include "platform/physics/layer_matrix.h"

namespace skirmish {

namespace {
bool validLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
}  // namespace

LayerMatrix::LayerMatrix() {
  collides_.fill(kAllLayers);
  names_[0] = "Default";
}

Result<LayerMatrix> LayerMatrix::fromJson(const Json& json) {
  LayerMatrix m;
  if (!json.is_object()) return Result<LayerMatrix>::failure("layers: the file must hold an object");
  if (auto names = json.find("names"); names != json.end()) {
    if (!names->is_object()) return Result<LayerMatrix>::failure("layers: 'names' must map layer numbers to names");
    for (const auto& [key, value] : names->items()) {
      int layer = -1;
      try {
        std::size_t used = 0;
        layer = std::stoi(key, &used);
        // stoi stops at the first character that is no digit: "8x" reads as 8 with one character
        // used out of two, and is refused.
        if (used != key.size()) layer = -1;
      } catch (const std::exception&) {
        layer = -1;
      }
      if (!validLayer(layer) || !value.is_string()) {
        return Result<LayerMatrix>::failure("layers: names['" + key + "'] needs a layer 0..31 and a text");
      }
      m.names_[static_cast<std::size_t>(layer)] = value.get<std::string>();
    }
  }
  if (auto ignore = json.find("ignore"); ignore != json.end()) {
    if (!ignore->is_array()) return Result<LayerMatrix>::failure("layers: 'ignore' must be a list of [a, b] pairs");
    for (std::size_t i = 0; i < ignore->size(); ++i) {
      const Json& pair = (*ignore)[i];
      // The order matters: the size and type checks come first, so the reads of pair[0] and
      // pair[1] as int happen only on a list of two integers.
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer() ||
          !validLayer(pair[0].get<int>()) || !validLayer(pair[1].get<int>())) {
        return Result<LayerMatrix>::failure("layers: ignore[" + std::to_string(i) +
                                            "] must be [a, b] with layers 0..31");
      }
      m.setIgnored(pair[0].get<int>(), pair[1].get<int>(), true);
    }
  }
  return m;
}

bool LayerMatrix::collides(int a, int b) const {
  if (!validLayer(a) || !validLayer(b)) return false;
  return (collides_[static_cast<std::size_t>(a)] & layerBit(b)) != 0;
}

// Ignoring 8 and 0 clears bit 0 in row 8 and bit 8 in row 0. With a equal to b, both references
// name the same row, which still works.
void LayerMatrix::setIgnored(int a, int b, bool ignored) {
  if (!validLayer(a) || !validLayer(b)) return;
  auto& rowA = collides_[static_cast<std::size_t>(a)];
  auto& rowB = collides_[static_cast<std::size_t>(b)];
  if (ignored) {
    rowA &= ~layerBit(b);
    rowB &= ~layerBit(a);
  } else {
    rowA |= layerBit(b);
    rowB |= layerBit(a);
  }
}

LayerMask LayerMatrix::collisionMask(int layer) const {
  return validLayer(layer) ? collides_[static_cast<std::size_t>(layer)] : 0;
}

int LayerMatrix::layerFromName(std::string_view name) const {
  // Unnamed layers store an empty text, so an empty name would otherwise match the first of them.
  // If two layers share a name, the lower number wins.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    if (names_[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

std::string_view LayerMatrix::layerName(int layer) const {
  // The view points into names_, so it must not outlive this matrix.
  return validLayer(layer) ? std::string_view(names_[static_cast<std::size_t>(layer)]) : std::string_view();
}

LayerMask LayerMatrix::maskOf(std::initializer_list<std::string_view> names) const {
  LayerMask mask = 0;
  for (std::string_view n : names) {
    const int layer = layerFromName(n);
    if (layer >= 0) mask |= layerBit(layer);
  }
  return mask;
}

}  // namespace skirmish
