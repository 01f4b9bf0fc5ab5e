/*
 * Routes the frame's pointer events and typed text to widgets. deliver sends a press to the
 * topmost usable widget, remembers it in pressed_ for the drags and release that follow, and
 * tracks a pressed input field in editing_ for typing. Widgets enter and leave the list through
 * add and remove, and their order there decides which is on top.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace skirmish::ui {

void UiSystem::deliver() {
  const auto& events = world_->input().pointerEvents();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const PointerEvent e = events[i];
    switch (e.phase) {
      case PointerPhase::Down:
        press(e.position);
        break;
      case PointerPhase::Drag:
        if (Selectable* target = pressed_.get(); target != nullptr && target->usable()) {
          target->pointerDrag(e.position, e.delta);
        }
        break;
      case PointerPhase::Up:
        // Unlike a drag, the release skips the usable check, so a widget disabled mid-press can
        // still clear its pressed state.
        if (Selectable* target = pressed_.get()) target->pointerUp(e.position);
        pressed_ = {};
        break;
      case PointerPhase::None:
        break;
    }
  }
  // Typing comes after the pointer events, so a field pressed this frame receives this frame's
  // text, and one just left receives none.
  if (InputField* field = editing_.get()) typeInto(*field);
}

void UiSystem::press(Vec2 position) {
  Selectable* target = topmostAt(position);
  // Pressing the field already being edited does not end its edit; editing_ is cleared below and
  // set again once the press is delivered.
  if (InputField* field = editing_.get(); field != nullptr && field != target) field->endEdit();
  editing_ = {};
  if (target == nullptr) return;
  pressed_ = Ref<Selectable>(target);
  target->pointerDown(position);
  if (auto* field = dynamic_cast<InputField*>(target)) editing_ = Ref<InputField>(field);
}

void UiSystem::typeInto(InputField& field) {
  const InputState& input = world_->input();
  if (!field.focused()) return;
  // Text goes in before Backspace and Return are handled, so characters typed in the same frame as
  // Return still belong to the edit.
  if (!input.typed().empty()) field.type(input.typed());
  if (input.keyDown("Backspace")) field.backspace();
  if (input.keyDown("Return")) {
    field.endEdit();
    editing_ = {};
  }
}

Selectable* UiSystem::topmostAt(Vec2 point) const {
  // Searched from the back, where the latest enabled widget sits; disabling and enabling a widget
  // therefore brings it to the top.
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    if ((*it)->usable() && (*it)->hit(point)) return *it;
  }
  return nullptr;
}

void UiSystem::add(Selectable& widget) {
  // A widget already listed keeps its place, so adding it twice neither duplicates nor raises it.
  if (std::find(widgets_.begin(), widgets_.end(), &widget) == widgets_.end()) widgets_.push_back(&widget);
}

void UiSystem::remove(Selectable& widget) { std::erase(widgets_, &widget); }

UiSystem& addUi(World& world) {
  if (UiSystem* existing = world.system<UiSystem>()) return *existing;
  return world.addSystem(std::make_unique<UiSystem>(world));
}

void registerUiComponents(ComponentRegistry& registry) {
  registry.add<RectTransform>("RectTransform");
  registry.add<Text>("Text");
  registry.add<Image>("Image");
  registry.add<Button>("Button");
  registry.add<Slider>("Slider");
  registry.add<Toggle>("Toggle");
  registry.add<InputField>("InputField");
  registry.add<Dropdown>("Dropdown");
  registry.add<ScrollList>("ScrollList");
  registry.add<Joystick>("Joystick");
  registry.add<DragArea>("DragArea");
}

}  // namespace skirmish::ui
