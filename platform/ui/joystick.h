#pragma once
// "Joystick": the on-screen stick. A press inside its rectangle takes the pointer; the
// vector is the pointer's offset from the rectangle's centre over the radius (half the
// smaller side), at most length 1; release or hiding returns it to zero.
// Settings: {"type": "Joystick", "handle": "Stick/Knob" (optional, moved with the vector)}.

#include "common/math.h"
#include "platform/engine/object.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class Joystick final : public Selectable {
 public:
  void configure(ConfigReader& config) override;
  void onDisable() override;

  // x right, y up; each -1..1, length at most 1.
  Vec2 vector() const { return vector_; }
  bool pressed() const { return pressed_; }
  // Screen pixels from the centre to the rim.
  float radius() const;

  void pointerDown(Vec2 position) override;
  void pointerDrag(Vec2 position, Vec2 delta) override;
  void pointerUp(Vec2 position) override;

 private:
  void follow(Vec2 position);
  void release();

  Ref<GameObject> handle_;
  Vec2 vector_{0.0f};
  bool pressed_ = false;
};

}  // namespace skirmish::ui
