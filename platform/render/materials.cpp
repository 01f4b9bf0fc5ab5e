/*
 * Turns the parsed render/materials.json into colour tables and answers lookups from them. load
 * fetches the Json through Assets and passes it to fromJson, which fills a fresh object and stops
 * at the first bad field, so a caller gets either a complete table or an error. Absent keys leave
 * the header's defaults in place. Lookups only read the tables, by material name or by walking up
 * an object's parents.
 */
#include "platform/render/materials.h"

#include <functional>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace skirmish {

namespace {

Result<Vec4> readColour(const Json& value, std::string_view where) {
  const auto fail = [&] {
    return Result<Vec4>::failure(std::string(where) + ": a colour is [r, g, b] or [r, g, b, a]");
  };
  if (!value.is_array() || value.size() < 3 || value.size() > 4) return fail();
  // Alpha starts at 1, so a three-number colour is opaque: [0.2, 0.4, 0.6] gives (0.2, 0.4, 0.6,
  // 1).
  Vec4 c{1.0f};
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) return fail();
    c[static_cast<int>(i)] = value[i].get<float>();
  }
  return c;
}

Status readTable(const Json& json, std::string_view key, const std::function<void(const std::string&, Vec4)>& put) {
  if (!json.contains(key)) return Status::success();
  const Json& table = json[std::string(key)];
  if (!table.is_object()) return Status::failure("render/materials.json: " + std::string(key) + " must be an object");
  for (const auto& [name, value] : table.items()) {
    auto c = readColour(value, "render/materials.json: " + std::string(key) + "." + name);
    if (!c) return Status::failure(c.error());
    put(name, c.value());
  }
  return Status::success();
}

}  // namespace

Result<MaterialColours> MaterialColours::load(const Assets& assets) {
  auto file = assets.file("render/materials.json");
  if (!file) return Result<MaterialColours>::failure(file.error());
  return fromJson(*file.value());
}

Result<MaterialColours> MaterialColours::fromJson(const Json& json) {
  using R = Result<MaterialColours>;
  MaterialColours m;
  if (!json.is_object()) return R::failure("render/materials.json: must be an object");
  if (json.contains("background")) {
    auto c = readColour(json["background"], "render/materials.json: background");
    if (!c) return R::failure(c.error());
    m.background_ = Vec3(c.value());
  }
  if (json.contains("fallback")) {
    auto c = readColour(json["fallback"], "render/materials.json: fallback");
    if (!c) return R::failure(c.error());
    m.fallback_ = c.value();
  }
  if (json.contains("colliderLayers")) {
    const Json& layers = json["colliderLayers"];
    if (!layers.is_array()) return R::failure("render/materials.json: colliderLayers must be a list of layers 0..31");
    // A given list replaces the default of all layers, so an empty list selects none; [0, 9, 10]
    // gives 1 + 512 + 1024 = 1537.
    m.colliderLayers_ = 0;
    for (const Json& layer : layers) {
      if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31) {
        return R::failure("render/materials.json: colliderLayers must be a list of layers 0..31");
      }
      m.colliderLayers_ |= 1u << layer.get<int>();
    }
  }
  // Endings are kept as a list in the order the table yields them; where two endings fit a name,
  // colour() takes the earlier, not the longer.
  if (Status s = readTable(json, "endings", [&](const std::string& n, Vec4 c) { m.endings_.emplace_back(n, c); }); !s) {
    return R::failure(s.error());
  }
  if (Status s = readTable(json, "materials", [&](const std::string& n, Vec4 c) { m.materials_[n] = c; }); !s) {
    return R::failure(s.error());
  }
  return m;
}

Vec4 MaterialColours::colour(std::string_view material) const {
  if (auto it = materials_.find(material); it != materials_.end()) return it->second;
  for (const auto& [ending, c] : endings_) {
    if (material.ends_with(ending)) return c;
  }
  return fallback_;
}

// Endings are not consulted here: an object "Gate_Red" with no exact entry on itself or a parent
// gets the fallback, even when "_Red" is an ending.
Vec4 MaterialColours::colourOfObject(const Transform& object) const {
  for (const Transform* t = &object; t != nullptr; t = t->parent()) {
    if (auto it = materials_.find(t->gameObject().name()); it != materials_.end()) return it->second;
  }
  return fallback_;
}

}  // namespace skirmish
