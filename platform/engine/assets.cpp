/*
 * Loads JSON files below one root folder and turns parts of them into typed values. Assets::file
 * checks, reads and caches a document; templates and scenes are found by building a relative path
 * and going through it. ComponentRegistry makes components from their registered names.
 * ConfigReader copies fields of a settings object into variables, resolving object paths through a
 * lookup function and template paths through Assets. It collects problems in a list instead of
 * stopping, so one pass can report several; a caller has to look at that list before relying on
 * the values.
 */
#include "platform/engine/assets.h"

#include <cstdlib>
#include <fstream>

namespace skirmish {

// A "name" text in the document wins; otherwise the last part of the path is used, so "ui/Menu"
// gives "Menu". The test of json_ lets a reference without a document answer too.
std::string TemplateRef::name() const {
  if (json_ && json_->is_object()) {
    auto it = json_->find("name");
    if (it != json_->end() && it->is_string()) return it->get<std::string>();
  }
  const auto cut = path_.rfind('/');
  return cut == std::string::npos ? path_ : path_.substr(cut + 1);
}

Status checkResourceName(std::string_view name) {
  if (name.empty()) return Status::failure("empty resource name");
  // Two dots are refused anywhere, so "a..b" fails as well as "..".
  if (name.find("..") != std::string_view::npos || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos) {
    return Status::failure("resource name '" + std::string(name) + "' would leave its folder");
  }
  // unsigned char matters: with a signed char the bytes of non-ASCII UTF-8 letters would be
  // negative and count as control characters.
  for (unsigned char ch : name) {
    if (ch < 0x20 || ch == 0x7f) return Status::failure("resource name has a control character");
  }
  return Status::success();
}

namespace {
// Single slashes inside the path are allowed, unlike in checkResourceName, because callers pass
// paths with folders such as "scenes/build.json".
Status checkRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos ||
      path.find('\\') != std::string_view::npos) {
    return Status::failure("asset path '" + std::string(path) + "' is not a plain relative path");
  }
  return Status::success();
}
}  // namespace

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path Assets::defaultRoot() {
  // The environment variable overrides the folder fixed at build time, and an empty one counts as
  // not set. The last fallback, "assets", is relative to the working directory.
  if (const char* env = std::getenv("SKIRMISH_ASSETS"); env != nullptr && *env != '\0') return env;
#ifdef SKIRMISH_ASSET_DIR
  return SKIRMISH_ASSET_DIR;
#else
  return "assets";
#endif
}

Result<std::shared_ptr<const Json>> Assets::file(std::string_view relativePath) const {
  if (Status s = checkRelativePath(relativePath); !s) return s;
  // The lock is held while the file is read and parsed, so two threads that ask for the same file
  // parse it once, and requests for other files wait meanwhile. Failures are not cached: a file
  // that was missing is tried again on the next call.
  std::lock_guard lock(mutex_);
  if (auto it = cache_.find(relativePath); it != cache_.end()) return it->second;
  const std::filesystem::path full = root_ / std::filesystem::path(std::string(relativePath));
  std::ifstream in(full);
  if (!in) return Result<std::shared_ptr<const Json>>::failure(full.string() + ": cannot open");
  Json parsed = Json::parse(in, nullptr, false, true);
  if (parsed.is_discarded()) {
    return Result<std::shared_ptr<const Json>>::failure(full.string() + ": not valid JSON");
  }
  // The cache and all callers share one read-only document. A cached file is not read again here,
  // so a change on disk goes unnoticed.
  auto shared = std::make_shared<const Json>(std::move(parsed));
  cache_.emplace(std::string(relativePath), shared);
  return shared;
}

// "ui/Menu" is read from "templates/ui/Menu.json". The reference keeps the short path, without
// folder and extension.
Result<TemplateRef> Assets::templ(std::string_view resourcePath) const {
  auto f = file("templates/" + std::string(resourcePath) + ".json");
  if (!f) return Result<TemplateRef>::failure(f.error());
  return TemplateRef(std::string(resourcePath), f.value());
}

// A missing or malformed build.json gives 0, just like an empty list; a caller that needs the
// reason has to ask file() itself.
int Assets::sceneCount() const {
  auto build = file("scenes/build.json");
  return build && build.value()->is_array() ? static_cast<int>(build.value()->size()) : 0;
}

std::string Assets::sceneName(int buildIndex) const {
  auto build = file("scenes/build.json");
  // The index is tested while still signed, since a negative one would turn into a huge number in
  // the cast below.
  if (!build || !build.value()->is_array() || buildIndex < 0 || buildIndex >= static_cast<int>(build.value()->size())) {
    return {};
  }
  const Json& entry = (*build.value())[static_cast<std::size_t>(buildIndex)];
  return entry.is_string() ? entry.get<std::string>() : std::string{};
}

// With a build.json of ["Menu", "Arena"], index 1 loads "scenes/Arena.json". An index out of
// range, an entry that is not text and an unreadable build.json all end in the same error.
Result<std::shared_ptr<const Json>> Assets::scene(int buildIndex) const {
  const std::string name = sceneName(buildIndex);
  if (name.empty()) {
    return Result<std::shared_ptr<const Json>>::failure((root_ / "scenes/build.json").string() +
                                                        ": no scene with build index " + std::to_string(buildIndex));
  }
  return file("scenes/" + name + ".json");
}

// Adding a name again replaces its earlier factory.
void ComponentRegistry::add(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

// An unknown name gives null, which the caller must test; otherwise the caller owns the new
// component.
std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

// The view returned points at the registry's own key, not at the argument, so it stays valid after
// the caller's string is gone. An unknown name gives an empty view.
std::string_view ComponentRegistry::canonical(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? std::string_view{} : std::string_view(it->first);
}

// lookup and assets may be empty or null: object paths are then reported as naming nothing, and
// template fields as errors.
ConfigReader::ConfigReader(const Json& settings, std::string where, ObjectLookup lookup, const Assets* assets)
    : settings_(settings), where_(std::move(where)), lookup_(std::move(lookup)), assets_(assets) {}

// Settings that are not a JSON object act as if they had no fields, so only required ones are
// reported.
const Json* ConfigReader::find(std::string_view key) const {
  if (!settings_.is_object()) return nullptr;
  auto it = settings_.find(key);
  return it == settings_.end() ? nullptr : &*it;
}

bool ConfigReader::has(std::string_view key) const { return find(key) != nullptr; }

void ConfigReader::fail(std::string_view key, std::string_view problem) {
  std::string msg = where_;
  if (!key.empty()) msg += " field '" + std::string(key) + "'";
  msg += ": ";
  msg += problem;
  errors_.push_back(std::move(msg));
}

namespace {
// The readValue overloads return false on a wrong type and leave out untouched, so a default set
// by the caller survives.
bool readValue(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool readValue(const Json& j, int& out) {
  if (!j.is_number_integer()) return false;
  out = j.get<int>();
  return true;
}
// Whole numbers are accepted too: 3 fills a float, whereas 3.0 does not fill an int in the
// overload above.
bool readValue(const Json& j, float& out) {
  if (!j.is_number()) return false;
  out = j.get<float>();
  return true;
}
bool readValue(const Json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}
bool readValue(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
template <int N, class V>
bool readVector(const Json& j, V& out) {
  if (!j.is_array() || j.size() != N) return false;
  // Filled aside first, so that [1, 2, "x"] does not leave a half-changed vector behind.
  V v{};
  for (int i = 0; i < N; ++i) {
    if (!j[static_cast<std::size_t>(i)].is_number()) return false;
    v[i] = j[static_cast<std::size_t>(i)].get<float>();
  }
  out = v;
  return true;
}
bool readValue(const Json& j, Vec2& out) { return readVector<2>(j, out); }
bool readValue(const Json& j, Vec3& out) { return readVector<3>(j, out); }
bool readValue(const Json& j, Vec4& out) { return readVector<4>(j, out); }
// All or nothing: one element of the wrong type rejects the list and keeps the old contents.
// Elements go through the overloads above.
template <class T>
bool readValue(const Json& j, std::vector<T>& out) {
  if (!j.is_array()) return false;
  std::vector<T> v;
  v.reserve(j.size());
  for (const Json& e : j) {
    T item{};
    if (!readValue(e, item)) return false;
    v.push_back(std::move(item));
  }
  out = std::move(v);
  return true;
}
}  // namespace

template <class T>
void ConfigReader::read(std::string_view key, T& out, bool required) {
  // An explicit null counts as present and is reported as a wrong type, while object() and templ()
  // treat it as missing.
  const Json* j = find(key);
  if (j == nullptr) {
    if (required) fail(key, "required but missing");
    return;
  }
  if (!readValue(*j, out)) fail(key, "has the wrong type");
}

// The template's body is in this source file, so other files can link only the types listed here.
// A new type needs a readValue overload and a line in this list.
template void ConfigReader::read(std::string_view, bool&, bool);
template void ConfigReader::read(std::string_view, int&, bool);
template void ConfigReader::read(std::string_view, float&, bool);
template void ConfigReader::read(std::string_view, double&, bool);
template void ConfigReader::read(std::string_view, std::string&, bool);
template void ConfigReader::read(std::string_view, Vec2&, bool);
template void ConfigReader::read(std::string_view, Vec3&, bool);
template void ConfigReader::read(std::string_view, Vec4&, bool);
template void ConfigReader::read(std::string_view, std::vector<int>&, bool);
template void ConfigReader::read(std::string_view, std::vector<float>&, bool);
template void ConfigReader::read(std::string_view, std::vector<std::string>&, bool);
template void ConfigReader::read(std::string_view, std::vector<Vec4>&, bool);

void ConfigReader::object(std::string_view key, Ref<GameObject>& out, bool required) {
  const Json* j = find(key);
  if (j == nullptr || j->is_null()) {
    if (required) fail(key, "required but missing");
    return;
  }
  if (!j->is_string()) {
    fail(key, "must be the path of an object of this file");
    return;
  }
  GameObject* o = lookup_ ? lookup_(j->get<std::string>()) : nullptr;
  if (o == nullptr) {
    fail(key, "names no object: '" + j->get<std::string>() + "'");
    return;
  }
  out = Ref<GameObject>(o);
}

void ConfigReader::objects(std::string_view key, std::vector<Ref<GameObject>>& out) {
  const Json* j = find(key);
  if (j == nullptr) return;
  if (!j->is_array()) {
    fail(key, "must be a list of object paths");
    return;
  }
  // Cleared only once the field is known to be a list. A bad entry is reported and skipped, so
  // later ones move up: if "A" and "B" exist, ["A", 5, "B"] gives two objects with B at index 1.
  out.clear();
  for (const Json& e : *j) {
    GameObject* o = (e.is_string() && lookup_) ? lookup_(e.get<std::string>()) : nullptr;
    if (o == nullptr) {
      fail(key, "an entry names no object: " + e.dump());
      continue;
    }
    out.emplace_back(o);
  }
}

// One entry of a template field: "Path" or "template:Path".
std::optional<TemplateRef> ConfigReader::loadTemplate(std::string_view key, const Json& entry) {
  if (!entry.is_string() || assets_ == nullptr) {
    fail(key, "must be a template resource path");
    return std::nullopt;
  }
  std::string path = entry.get<std::string>();
  // rfind from position 0 tests only the start of the text, and 9 is the length of "template:".
  if (path.rfind("template:", 0) == 0) path = path.substr(9);
  // The template file is loaded now, so a missing or broken one is reported against this field and
  // not at its first use.
  auto t = assets_->templ(path);
  if (!t) {
    fail(key, t.error());
    return std::nullopt;
  }
  return t.value();
}

void ConfigReader::templ(std::string_view key, TemplateRef& out, bool required) {
  const Json* j = find(key);
  if (j == nullptr || j->is_null()) {
    if (required) fail(key, "required but missing");
    return;
  }
  if (auto t = loadTemplate(key, *j)) out = std::move(*t);
}

// Works like objects(): bad entries are reported and left out, good ones are kept. A null is
// reported here, as it is not a list.
void ConfigReader::templs(std::string_view key, std::vector<TemplateRef>& out) {
  const Json* j = find(key);
  if (j == nullptr) return;
  if (!j->is_array()) {
    fail(key, "must be a list of template resource paths");
    return;
  }
  out.clear();
  for (const Json& e : *j) {
    if (auto t = loadTemplate(key, e)) out.push_back(std::move(*t));
  }
}

}  // namespace skirmish
