// Building objects from scene and template files, and scene loads.
#include <algorithm>

#include "platform/engine/world.h"

namespace skirmish {

namespace {
// Fills `out` from a list of three numbers. A missing key also returns true and leaves `out` as it
// was, so the caller's starting value is the default. A failed read may already have changed part
// of it: [1, "x", 3] writes the first element, then returns false.
bool readVec3(const Json& node, const char* key, Vec3& out) {
  auto it = node.find(key);
  if (it == node.end()) return true;
  if (!it->is_array() || it->size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) return false;
    out[static_cast<int>(i)] = (*it)[i].get<float>();
  }
  return true;
}
}  // namespace

// Writes the node's fields over what the object already has; fields the node lacks keep their
// value. That is how a node naming a template overrides only parts of it. A bad field adds an
// error and the rest are still read, so one build reports them all. Members are set directly, with
// no activation here: finishBuild does that once everything is configured.
void World::applyPose(GameObject& o, const Json& node, Build& build, int context) {
  // A reference is enough here, unlike in buildNode: nothing in this method adds contexts.
  const std::string& file = build.contexts[static_cast<std::size_t>(context)].file;
  auto bad = [&](const char* field) {
    build.errors.push_back(file + ": object '" + o.name() + "' field '" + field + "' is invalid");
  };
  if (auto it = node.find("tag"); it != node.end()) {
    if (it->is_string())
      o.tag_ = it->get<std::string>();
    else
      bad("tag");
  }
  if (auto it = node.find("layer"); it != node.end()) {
    // Layers run from 0 to 31, one bit each in a 32-bit mask.
    if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32)
      o.layer_ = it->get<int>();
    else
      bad("layer");
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (it->is_boolean())
      o.activeSelf_ = it->get<bool>();
    else
      bad("active");
  }
  // Position and scale start from the current pose, so an instance that gives only a position
  // keeps its template's scale.
  Vec3 p = o.transform_.localPosition_;
  Vec3 r{0.0f};
  Vec3 s = o.transform_.localScale_;
  if (!readVec3(node, "position", p)) bad("position");
  if (!readVec3(node, "scale", s)) bad("scale");
  if (node.contains("rotation")) {
    if (readVec3(node, "rotation", r))
      o.transform_.localRotation_ = quatFromEuler(r);
    else
      bad("rotation");
  }
  o.transform_.localPosition_ = p;
  o.transform_.localScale_ = s;
  o.transform_.touch();
}

// Builds one template file in a context of its own, so that paths in its settings start at its own
// root, however deep it is nested. The context is kept by index because nested templates grow the
// vector. Its root can be filled in afterwards, since paths are looked up only in finishBuild.
GameObject* World::buildTemplate(Build& build, const TemplateRef& source, Transform* parent) {
  const int context = static_cast<int>(build.contexts.size());
  build.contexts.push_back({"templates/" + source.path() + ".json", nullptr});
  GameObject* root = buildNode(build, *source.json(), parent, context, "");
  if (root != nullptr) {
    build.contexts[static_cast<std::size_t>(context)].root = root;
    // When a template's root node itself names a template, the inner call sets this first and the
    // outer one replaces it, so a later copy is made from the outermost file.
    root->source_ = std::make_shared<const TemplateRef>(source);
  }
  return root;
}

// Builds one node and, by recursion, its children. It returns null only when no object was made.
// Other mistakes are added to build.errors and building goes on, since finishBuild discards the
// whole build if there is even one. `path` serves only the error messages.
GameObject* World::buildNode(Build& build, const Json& node, Transform* parent, int context, const std::string& path) {
  // A copy: building a template below adds contexts and may move them.
  const std::string file = build.contexts[static_cast<std::size_t>(context)].file;
  if (!node.is_object()) {
    build.errors.push_back(file + ": an object entry is not a JSON object");
    return nullptr;
  }
  GameObject* o = nullptr;
  if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) {
      build.errors.push_back(file + ": object '" + path + "' field 'template' must be a path");
      return nullptr;
    }
    auto templ = assets_->templ(t->get<std::string>());
    if (!templ) {
      build.errors.push_back(file + ": object '" + path + "': " + templ.error());
      return nullptr;
    }
    o = buildTemplate(build, templ.value(), parent);
    if (o == nullptr) return nullptr;
  } else {
    o = &createObject("GameObject", parent);
  }
  // Runs after the template was built, so the node's own name wins over the template's. It must
  // also come before `here` is put together from the name.
  if (auto n = node.find("name"); n != node.end() && n->is_string()) o->name_ = n->get<std::string>();
  const std::string here = path.empty() ? o->name() : path + "/" + o->name();
  applyPose(*o, node, build, context);

  if (auto comps = node.find("components"); comps != node.end()) {
    if (!comps->is_array()) {
      build.errors.push_back(file + ": object '" + here + "' field 'components' must be a list");
    } else {
      for (const Json& c : *comps) {
        const auto type = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type == c.end() || !type->is_string()) {
          build.errors.push_back(file + ": object '" + here + "': a component has no type");
          continue;
        }
        const std::string typeName = type->get<std::string>();
        std::unique_ptr<Component> made = registry_->create(typeName);
        if (!made) {
          build.errors.push_back(file + ": object '" + here + "': unknown component type '" + typeName + "'");
          continue;
        }
        Component& added = o->addComponent(std::move(made), registry_->canonical(typeName));
        // Configuring waits until all objects exist, because settings may name objects built
        // later. The entry points into the JSON, which must therefore outlive finishBuild. It
        // carries this file's context: a component that a scene adds to a template instance looks
        // up paths from the scene's roots, not the template's.
        build.configs.push_back({&added, &c, context});
      }
    }
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) {
      build.errors.push_back(file + ": object '" + here + "' field 'children' must be a list");
    } else {
      for (const Json& child : *children) buildNode(build, child, &o->transform_, context, here);
    }
  }
  return o;
}

// Resolves a path found in settings. In a template it is relative to the template's root, where ""
// or "." means the root itself. In a scene it begins with a root's name, and only roots made by
// this build are searched, so objects kept from an earlier scene are not found.
GameObject* World::lookupPath(const Build& build, int context, std::string_view path) const {
  const FileContext& ctx = build.contexts[static_cast<std::size_t>(context)];
  if (ctx.root != nullptr) {
    if (path.empty() || path == ".") return ctx.root;
    Transform* t = ctx.root->transform().find(path);
    return t != nullptr ? &t->gameObject() : nullptr;
  }
  // For "Arena/Gate/Left", `first` is "Arena" and the remaining "Gate/Left" is searched below that
  // root. Without a slash the whole path is the root's name.
  const auto cut = path.find('/');
  const std::string_view first = path.substr(0, cut);
  for (GameObject* r : build.roots) {
    if (r->name() != first) continue;
    if (cut == std::string_view::npos) return r;
    // Roots may share a name: when the rest of the path is not under this one, the loop tries the
    // next.
    if (Transform* t = r->transform().find(path.substr(cut + 1))) return &t->gameObject();
  }
  return nullptr;
}

// Ends a build: configures the components, then either destroys everything built or activates it.
// Callers raise building_ before building and must call this exactly once, even when nothing was
// built, because the count is lowered here.
Status World::finishBuild(Build& build) {
  // Two full passes: each component is configured before the first check runs, so a check may rely
  // on other components whatever their order in the file.
  for (const bool check : {false, true}) {
    for (const PendingConfig& pc : build.configs) {
      const FileContext& ctx = build.contexts[static_cast<std::size_t>(pc.context)];
      const std::string where = ctx.file + ": object '" + pc.component->gameObject().name() + "' component '" +
                                std::string(pc.component->typeName()) + "'";
      const int context = pc.context;
      ConfigReader reader(
          *pc.settings, where, [this, &build, context](std::string_view p) { return lookupPath(build, context, p); },
          assets_.get());
      if (check)
        pc.component->checkConfigured(reader);
      else
        pc.component->configure(reader);
      for (const auto& e : reader.errors()) build.errors.push_back(e);
    }
  }
  // Lowered before the activation below, which would otherwise still count as part of the build
  // and hold back lifecycle calls.
  --building_;
  if (!build.errors.empty()) {
    for (GameObject* r : build.roots) destroyNow(*r);
    std::string msg = build.errors.front();
    // At most eight errors are spelled out: with ten, the message lists eight and ends in "and 2
    // more".
    for (std::size_t i = 1; i < build.errors.size() && i < 8; ++i) msg += "; " + build.errors[i];
    if (build.errors.size() > 8) msg += "; and " + std::to_string(build.errors.size() - 8) + " more";
    return Status::failure(msg);
  }
  for (GameObject* r : build.roots) {
    Transform* parent = r->transform_.parent();
    // Starts the root as inactive, so refreshActive works out its state afresh. The flag is
    // written directly, hence the revision bump for answers cached from the hierarchy.
    r->activeInHierarchy_ = false;
    ++hierarchyRevision_;
    refreshActive(*r, parent == nullptr || parent->gameObject().activeInHierarchy());
  }
  return Status::success();
}

GameObject* World::instantiate(const TemplateRef& source, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  return instantiateAt(source, parent, &position, &rotation);
}

GameObject* World::instantiate(const TemplateRef& source, Transform* parent) {
  return instantiateAt(source, parent, nullptr, nullptr);
}

// Shared by the template overloads. A null position or rotation keeps the one from the file.
GameObject* World::instantiateAt(const TemplateRef& source, Transform* parent, const Vec3* position,
                                 const Quat* rotation) {
  if (source.empty()) {
    log_->error("instantiate: empty template");
    return nullptr;
  }
  Build build;
  ++building_;
  GameObject* root = buildTemplate(build, source, parent);
  if (root != nullptr) {
    build.roots.push_back(root);
    // The pose is set before any awake or enable call sees the object.
    if (position != nullptr) root->transform().setPosition(*position);
    if (rotation != nullptr) root->transform().setRotation(*rotation);
  }
  // Also runs when root is null, to lower building_ again and to turn the collected errors into a
  // message.
  if (Status s = finishBuild(build); !s) {
    log_->error("instantiate {}: {}", source.path(), s.error());
    return nullptr;
  }
  return root;
}

// A template that cannot be fetched returns its own error; for one that fails to build, the
// details are only in the log.
Result<GameObject*> World::instantiate(std::string_view resourcePath, const Vec3& position, const Quat& rotation,
                                       Transform* parent) {
  auto t = assets_->templ(resourcePath);
  if (!t) return Result<GameObject*>::failure(t.error());
  GameObject* o = instantiate(t.value(), position, rotation, parent);
  if (o == nullptr) return Result<GameObject*>::failure("template " + std::string(resourcePath) + " failed to build");
  return o;
}

// Only the root object of a template has a source. What a scene node changed on the instance, such
// as its name or extra components, is not in the copy.
GameObject* World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  if (!original.source()) {
    log_->error("instantiate: '{}' was not made from a template", original.name());
    return nullptr;
  }
  return instantiate(*original.source(), position, rotation, parent);
}

// ---------------------------------------------------------------- scenes

void World::unloadScene() {
  // Systems hear of the unload first, while the objects still exist.
  for (auto& s : systems_) s->sceneUnloading();
  // The roots are collected first so that the loop does not walk roots_ while objects are being
  // destroyed. Only a root's keepOnLoad_ counts: a child goes with its parent.
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_) {
    if (!r->keepOnLoad_) doomed.push_back(r);
  }
  for (GameObject* r : doomed) destroyNow(*r);
}

// The file is fetched before anything is unloaded, so an unknown scene leaves the current one
// running. Once unloadScene has run there is no way back: if the build then fails, only the kept
// objects remain.
Status World::loadSceneNow(int buildIndex) {
  auto file = assets_->scene(buildIndex);
  if (!file) return file.status();
  const Json& scene = *file.value();
  unloadScene();
  // Must precede the sceneName() calls below, which read this index.
  sceneIndex_ = buildIndex;
  Build build;
  build.contexts.push_back({"scenes/" + sceneName() + ".json", nullptr});
  ++building_;
  if (auto objs = scene.find("objects"); objs != scene.end() && objs->is_array()) {
    for (const Json& node : *objs) {
      if (GameObject* o = buildNode(build, node, nullptr, 0, "")) build.roots.push_back(o);
    }
  } else {
    build.errors.push_back(build.contexts[0].file + ": no 'objects' list");
  }
  Status s = finishBuild(build);
  if (!s) {
    log_->error("scene {}: {}", buildIndex, s.error());
    return s;
  }
  log_->info("scene {} '{}' loaded: {} objects", buildIndex, sceneName(), liveObjects_);
  for (auto& sys : systems_) sys->sceneLoaded(buildIndex);
  return s;
}

// Only notes the request; a second call in the same frame replaces the first, and a negative index
// loads nothing.
void World::loadScene(int buildIndex) { pendingScene_ = buildIndex; }

std::shared_ptr<const SceneLoad> World::loadSceneAsync(int buildIndex) {
  pendingAsync_ = std::make_shared<SceneLoad>();
  pendingAsync_->buildIndex = buildIndex;
  pendingAsync_->progress = 0.0f;
  return pendingAsync_;
}

// Does at most one load per call, and a plain load beats an asynchronous one. Asked for in frame
// 1, an asynchronous load goes to 0.9 at the end of that frame and is built at the end of frame 2.
void World::processSceneLoad() {
  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    // Cleared before loading, so that a loadScene call made by the new scene's own code is kept
    // for the next frame.
    pendingScene_ = -1;
    if (pendingAsync_) {
      pendingAsync_->done = true;
      pendingAsync_->result = Status::failure("replaced by another load");
      pendingAsync_.reset();
    }
    (void)loadSceneNow(index);
    return;
  }
  if (!pendingAsync_) return;
  if (pendingAsync_->progress < 0.9f) {
    pendingAsync_->progress = 0.9f;  // a frame in between, as a real load takes some
    return;
  }
  // Moving the pointer out empties pendingAsync_, so a request made during the load is not lost.
  // `done` is set after a failure too; callers must look at `result`.
  auto load = std::move(pendingAsync_);
  load->result = loadSceneNow(load->buildIndex);
  load->progress = 1.0f;
  load->done = true;
}

std::string World::sceneName() const { return assets_->sceneName(sceneIndex_); }

}  // namespace skirmish
