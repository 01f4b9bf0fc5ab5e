#pragma once
// "DragArea": reports a press, the drags that follow (with their deltas in pixels) and the
// release: the look area, and the fire button that also aims.
// Settings: {"type": "DragArea", "interactable": true}.

#include "common/math.h"
#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class DragArea final : public Selectable {
 public:
  void onDisable() override;

  Event<Vec2> onPointerDown;  // screen position
  Event<Vec2> onDrag;         // delta since the last drag or the press
  Event<Vec2> onPointerUp;    // screen position; also when hidden while pressed
  bool pressed() const { return pressed_; }

  void pointerDown(Vec2 position) override;
  void pointerDrag(Vec2 position, Vec2 delta) override;
  void pointerUp(Vec2 position) override;

 private:
  bool pressed_ = false;
  Vec2 last_{0.0f};
};

}  // namespace skirmish::ui
