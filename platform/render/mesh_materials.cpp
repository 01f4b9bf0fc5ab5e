/*
 * Reads what a mesh object wears and how it is shaped, then ties its bones to scene objects. The
 * two steps are separate: configure stores bone paths as text, and awake looks them up, so the
 * bones must exist below the parent by then.
 */
#include "platform/render/mesh_materials.h"

#include <algorithm>
#include <array>
#include <utility>

namespace skirmish {

namespace {

constexpr std::array<std::pair<std::string_view, MeshMaterials::Shape>, 4> kShapeNames{{
    {"box", MeshMaterials::Shape::Box},
    {"sphere", MeshMaterials::Shape::Sphere},
    {"capsule", MeshMaterials::Shape::Capsule},
    {"bones", MeshMaterials::Shape::Bones},
}};

}  // namespace

void MeshMaterials::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("materials", materials_);
  std::string shape;
  config.get("shape", shape);
  // No shape setting leaves shape_ as it was, None on a new component.
  if (!shape.empty()) {
    const auto* it = std::find_if(kShapeNames.begin(), kShapeNames.end(), [&](auto& e) { return e.first == shape; });
    if (it == kShapeNames.end()) {
      config.fail("shape", "must be box, sphere, capsule or bones");
    } else {
      shape_ = it->second;
    }
  }
  config.get("size", size_);
  // Written as a negated "above 0" so that a NaN, which fails every comparison, is rejected too.
  if (!(size_.x > 0.0f && size_.y > 0.0f && size_.z > 0.0f)) config.fail("size", "must be above 0 on every axis");
  readBones(config);
}

void MeshMaterials::awake() {
  Transform* parent = transform().parent();
  for (Bone& bone : bones_) {
    // The search starts at the parent, so a path can reach this object's siblings. Without a
    // parent every bone stays empty.
    Transform* found = parent != nullptr ? parent->find(bone.path) : nullptr;
    bone.object = found != nullptr ? Ref<GameObject>(&found->gameObject()) : Ref<GameObject>();
  }
}

void MeshMaterials::readBones(ConfigReader& config) {
  if (!config.has("bones")) return;
  const Json& list = config.raw()["bones"];
  if (!list.is_array()) return config.fail("bones", "must be a list of {bone, radius}");
  for (const Json& entry : list) {
    if (!entry.is_object() || !entry.contains("bone") || !entry["bone"].is_string()) {
      return config.fail("bones", "every entry needs a bone path");
    }
    Bone bone{.path = entry["bone"].get<std::string>()};
    if (entry.contains("radius")) {
      if (!entry["radius"].is_number() || !(entry["radius"].get<float>() > 0.0f)) {
        return config.fail("bones", "a radius must be a number above 0");
      }
      bone.radius = entry["radius"].get<float>();
    }
    bones_.push_back(std::move(bone));
  }
}

}  // namespace skirmish
