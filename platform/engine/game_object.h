#pragma once
// An object of the world: name, tag, layer, active flag, transform and components.
// The world owns it (World::createObject, instantiate, destroy); keep a Ref<GameObject>
// across frames, not a pointer. Component look-ups scan with a dynamic_cast per component
// and allocate nothing, except into a caller's list that lacks room.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace skirmish {

class TemplateRef;

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // 0..31; physics masks and the collision matrix use it. Another value breaks an invariant.
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Showing or hiding makes the enable/disable calls on the whole subtree at once (cost:
  // the subtree's components); hiding ends the routines owned by the subtree's components.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Survives scene loads; a child is first moved to the root, keeping its world pose.
  void dontDestroyOnLoad();
  bool survivesSceneLoad() const { return keepOnLoad_; }

  // Allocates the component; on an active object outside a scene build its awake and
  // enable calls run before this returns (start waits for the next frame).
  template <ComponentType T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c), {});
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> component, std::string_view typeName);

  // Lookups skip components whose destroy already happened (one asked for this frame is
  // still found); the *InChildren and *InParent forms include this object and, unless
  // asked, only active objects. The first match in component order, or null.
  // Cost: getComponent and getComponents scan this object's components; *InChildren walks
  // the subtree depth first (look once, at start, and keep a Ref); *InParent walks up.
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // Appends every match to `out` (not cleared first).
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The template this object was made from (by a scene file, a template or instantiate),
  // for copying; empty for objects built in code.
  const std::shared_ptr<const TemplateRef>& source() const { return source_; }

 private:
  friend class World;
  void attach(std::unique_ptr<Component> component, std::string_view typeName);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the world when the object is placed
  bool keepOnLoad_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<const TemplateRef> source_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  getComponents<T>(out);
  for (Transform* child : transform_.children()) {
    child->gameObject().getComponentsInChildren<T>(out, includeInactive);
  }
}

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
  for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
    const GameObject& o = t->gameObject();
    if (!includeInactive && !o.activeInHierarchy()) continue;
    if (T* c = o.getComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace skirmish
