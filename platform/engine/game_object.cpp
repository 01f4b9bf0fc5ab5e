/*
 * Active changes and new components are recorded on the object first, then reported to the world,
 * which makes the lifecycle calls.
 */
#include "platform/engine/game_object.h"

#include "common/invariant.h"
#include "platform/engine/assets.h"
#include "platform/engine/world.h"

namespace skirmish {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  SKIRMISH_ASSERT(layer >= 0 && layer < 32, "a layer is 0..31");
  layer_ = layer;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world().objectActiveChanged(*this);
}

void GameObject::dontDestroyOnLoad() {
  if (transform_.parent() != nullptr) transform_.setParent(nullptr, true);
  keepOnLoad_ = true;
}

Component& GameObject::addComponent(std::unique_ptr<Component> component, std::string_view typeName) {
  // Taken before the move, which leaves the pointer null; the component itself stays at the same
  // address.
  Component& ref = *component;
  attach(std::move(component), typeName);
  return ref;
}

void GameObject::attach(std::unique_ptr<Component> component, std::string_view typeName) {
  component->owner_ = this;
  component->typeName_ = typeName;
  Component& c = *component;
  components_.push_back(std::move(component));
  // Comes last because awake and enable calls can run inside it and need the owner and the list
  // entry in place.
  world().componentAttached(*this, c);
}

}  // namespace skirmish
