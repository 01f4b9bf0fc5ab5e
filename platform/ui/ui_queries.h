#pragma once
// Reading and working widgets by object name, as tests and the headless autopilot do. Names
// are looked up with World::find: active objects only, first match, or a path "a/b".

#include <string>
#include <string_view>

#include "platform/engine/world.h"

namespace skirmish::ui {

// The widget of type T on the active object of that name, or null.
template <class T>
T* find(World& world, std::string_view name) {
  GameObject* o = world.find(name);
  return o != nullptr ? o->getComponent<T>() : nullptr;
}

// Clicks the named Button (or Toggle) when it is shown, enabled and interactable; false
// (and nothing happens) otherwise or when there is no such widget.
bool press(World& world, std::string_view name);
// The text of the named Text (or InputField); "" when there is none.
std::string text(World& world, std::string_view name);
// Whether an object of that name is active in the hierarchy.
bool shown(World& world, std::string_view name);

}  // namespace skirmish::ui
