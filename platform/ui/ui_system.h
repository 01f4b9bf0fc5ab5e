#pragma once
// The world system that routes this frame's pointer input to widgets (at the start of the
// frame, so update calls see the joystick of this frame), and the component registration.

#include <vector>

#include "platform/engine/world.h"

namespace skirmish::ui {

class InputField;
class Selectable;

class UiSystem final : public WorldSystem {
 public:
  // The screen the HUD is laid out on; a window of another shape keeps the height and
  // widens or narrows it.
  static constexpr Vec2 kReferenceScreen{1920.0f, 1080.0f};

  std::string_view timingName() const override { return "ui"; }

  explicit UiSystem(World& world) : world_(&world) {}

  // The screen in widget units (default: the reference screen); the window sets it.
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size) { screenSize_ = size; }
  // The topmost usable widget under a point, or null.
  Selectable* topmostAt(Vec2 point) const;

  // A press goes to the topmost usable widget under the pointer (the one enabled last);
  // drags and the release go to the widget that took the press. A pressed input field
  // takes the frame's typed text, Backspace and Return (which ends its edit, as does a
  // press anywhere else).
  void deliver() override;

  // Selectables join on enable and leave on disable (the component does this itself).
  void add(Selectable& widget);
  void remove(Selectable& widget);

 private:
  void press(Vec2 position);
  void typeInto(InputField& field);

  World* world_;
  Vec2 screenSize_ = kReferenceScreen;
  Ref<InputField> editing_;
  std::vector<Selectable*> widgets_;
  Ref<Selectable> pressed_;
};

// Adds the UI system to a world once (later calls return the same one).
UiSystem& addUi(World& world);

// Registers "RectTransform", "Text", "Image", "Button", "Slider", "Toggle", "InputField",
// "Dropdown", "ScrollList", "Joystick" and "DragArea".
void registerUiComponents(ComponentRegistry& registry);

}  // namespace skirmish::ui
