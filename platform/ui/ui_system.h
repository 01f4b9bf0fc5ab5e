#pragma once
// The world system that routes this frame's pointer input to widgets (at the start of the
// frame, so update calls see the joystick of this frame), and the component registration.

#include <vector>

#include "platform/engine/world.h"

namespace skirmish::ui {

class Selectable;

class UiSystem final : public WorldSystem {
 public:
  explicit UiSystem(World& world) : world_(&world) {}

  // A press goes to the topmost usable widget under the pointer (the one enabled last);
  // drags and the release go to the widget that took the press.
  void deliver() override;

  // Selectables join on enable and leave on disable (the component does this itself).
  void add(Selectable& widget);
  void remove(Selectable& widget);

 private:
  Selectable* topmostAt(Vec2 point) const;

  World* world_;
  std::vector<Selectable*> widgets_;
  Ref<Selectable> pressed_;
};

// Adds the UI system to a world once (later calls return the same one).
UiSystem& addUi(World& world);

// Registers "RectTransform", "Text", "Image", "Button", "Slider", "Toggle", "InputField",
// "Dropdown", "ScrollList", "Joystick" and "DragArea".
void registerUiComponents(ComponentRegistry& registry);

}  // namespace skirmish::ui
