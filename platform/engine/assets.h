#pragma once
// Scene and template files (JSON under assets/), the component factory registry, and the
// reader through which a component takes its settings from a file.
//
// An object in a file:
//   {"name": "Gate", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0] (euler degrees), "scale": [1, 1, 1],
//    "components": [{"type": "BoxCollider", "size": [4, 3, 1]}],
//    "children": [ ...objects... ],
//    "template": "Items/Medkit"  (optional: build this template here; the fields beside
//                                 it override the template root's)}
// A scene file: {"name": "Home", "objects": [ ...objects... ]}; a template file is one
// object. References in settings name another object of the same file by its path of
// names from the file's root ("Canvas/TxtTime"), or a template by "template:Path".

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/math.h"
#include "common/result.h"
#include "platform/engine/object.h"

namespace skirmish {

using Json = nlohmann::json;
class Component;
class GameObject;

// A template: its resource path and its parsed file. Copying one is cheap.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(std::string path, std::shared_ptr<const Json> json) : path_(std::move(path)), json_(std::move(json)) {}
  const std::string& path() const { return path_; }
  const Json* json() const { return json_.get(); }
  bool empty() const { return !json_; }
  // The name of the template's root object (the resource name of a hero, say).
  std::string name() const;

 private:
  std::string path_;
  std::shared_ptr<const Json> json_;
};

// Refuses names from data or the network that would leave their folder or are empty:
// "..", "/", "\" and control characters.
Status checkResourceName(std::string_view name);

// The files under one assets folder, parsed once and shared read-only by every world.
class Assets {
 public:
  explicit Assets(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // A file relative to the root ("scenes/Home.json").
  Result<std::shared_ptr<const Json>> file(std::string_view relativePath) const;
  // A template by resource path ("Characters/General/Soldier" is
  // templates/Characters/General/Soldier.json). Paths with ".." are refused.
  Result<TemplateRef> templ(std::string_view resourcePath) const;
  // The scene file of a build index, from scenes/build.json (a list of scene names).
  Result<std::shared_ptr<const Json>> scene(int buildIndex) const;
  int sceneCount() const;
  std::string sceneName(int buildIndex) const;

  // The assets folder of this checkout or installation: $SKIRMISH_ASSETS, else the
  // folder compiled in.
  static std::filesystem::path defaultRoot();

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const Json>, std::less<>> cache_;
};

// Makes components by the type name used in files.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void add(std::string name) {
    add(std::move(name), [] { return std::make_unique<T>(); });
  }
  void add(std::string name, Factory factory);
  // Null for an unknown name.
  std::unique_ptr<Component> create(std::string_view name) const;
  // The name's stable storage (components keep a view of it).
  std::string_view canonical(std::string_view name) const;
  bool has(std::string_view name) const { return factories_.count(name) != 0; }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// What a component reads its settings through. Missing optional keys keep the
// component's defaults; a wrong type, a missing required key or a reference that names
// nothing is recorded and fails the load with the file, object, component and field.
class ConfigReader {
 public:
  // Resolves a path of names from the file's root to an object of the file.
  using ObjectLookup = std::function<GameObject*(std::string_view path)>;

  ConfigReader(const Json& settings, std::string where, ObjectLookup lookup, const Assets* assets);

  bool has(std::string_view key) const;
  const Json& raw() const { return settings_; }

  void get(std::string_view key, bool& out) { read(key, out, false); }
  void get(std::string_view key, int& out) { read(key, out, false); }
  void get(std::string_view key, float& out) { read(key, out, false); }
  void get(std::string_view key, double& out) { read(key, out, false); }
  void get(std::string_view key, std::string& out) { read(key, out, false); }
  void get(std::string_view key, Vec3& out) { read(key, out, false); }
  void get(std::string_view key, Vec2& out) { read(key, out, false); }
  void get(std::string_view key, Vec4& out) { read(key, out, false); }
  void get(std::string_view key, std::vector<int>& out) { read(key, out, false); }
  void get(std::string_view key, std::vector<float>& out) { read(key, out, false); }
  void get(std::string_view key, std::vector<std::string>& out) { read(key, out, false); }
  void get(std::string_view key, std::vector<Vec4>& out) { read(key, out, false); }
  template <class T>
  void require(std::string_view key, T& out) {
    read(key, out, true);
  }

  // A reference to an object of the same file (a path of names), or null when absent.
  void object(std::string_view key, Ref<GameObject>& out, bool required = false);
  void objects(std::string_view key, std::vector<Ref<GameObject>>& out);
  template <class C>
  void component(std::string_view key, Ref<C>& out, bool required = false) {
    Ref<GameObject> obj;
    object(key, obj, required);
    if (GameObject* o = obj.get()) {
      C* c = findComponent<C>(*o);
      if (c == nullptr) fail(key, "the object has no such component");
      out = Ref<C>(c);
    }
  }
  template <class C>
  void components(std::string_view key, std::vector<Ref<C>>& out) {
    std::vector<Ref<GameObject>> objs;
    objects(key, objs);
    out.clear();
    for (auto& o : objs) {
      C* c = o ? findComponent<C>(*o) : nullptr;
      if (c == nullptr) fail(key, "an entry names an object without that component");
      out.emplace_back(c);
    }
  }
  void templ(std::string_view key, TemplateRef& out, bool required = false);
  void templs(std::string_view key, std::vector<TemplateRef>& out);

  // Records a problem with a field (or with the component when key is empty).
  void fail(std::string_view key, std::string_view problem);
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  template <class C>
  static C* findComponent(GameObject& o);
  template <class T>
  void read(std::string_view key, T& out, bool required);
  const Json* find(std::string_view key) const;
  std::optional<TemplateRef> loadTemplate(std::string_view key, const Json& entry);

  const Json& settings_;
  std::string where_;
  ObjectLookup lookup_;
  const Assets* assets_;
  std::vector<std::string> errors_;
};

}  // namespace skirmish

#include "platform/engine/game_object.h"

namespace skirmish {
template <class C>
C* ConfigReader::findComponent(GameObject& o) {
  return o.getComponent<C>();
}
}  // namespace skirmish
