#include "platform/ui/drag_area.h"

namespace skirmish::ui {

void DragArea::onDisable() {
  Selectable::onDisable();
  // A fire button hidden under the finger must not keep firing.
  if (pressed_) pointerUp(last_);
}

void DragArea::pointerDown(Vec2 position) {
  pressed_ = true;
  last_ = position;
  onPointerDown.invoke(position);
}

void DragArea::pointerDrag(Vec2 position, Vec2 delta) {
  if (!pressed_) return;
  last_ = position;
  onDrag.invoke(delta);
}

void DragArea::pointerUp(Vec2 position) {
  if (!pressed_) return;
  pressed_ = false;
  last_ = position;
  onPointerUp.invoke(position);
}

}  // namespace skirmish::ui
