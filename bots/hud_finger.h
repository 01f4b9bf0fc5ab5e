#pragma once
// One finger on the screen's widgets, written into the world's input as pointer events
// (the input has one pointer, so the finger does one thing at a time). It presses a
// widget at its centre only while the widget is on screen: shown, usable and the topmost
// widget there. It never leaves the screen: a drag that would go past an edge lifts the
// finger instead. A finger lifted in a frame presses again the frame after, since the
// widget it let go of may move back on the release (the fire button does).
//
// Write before the UI system delivers (an input source added before the platform
// systems), so the widgets see the events in the same frame. No allocation.

#include "common/math.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class HudFinger {
 public:
  explicit HudFinger(World& world) : world_(&world) {}

  // At the start of each frame the finger acts in.
  void beginFrame() { liftedThisFrame_ = false; }

  // Whether a player could press the widget now (see above).
  bool onScreen(const ui::Selectable& widget) const;
  // The widget the finger holds down, or null.
  ui::Selectable* held() const { return down_ ? held_.get() : nullptr; }
  bool holds(const ui::Selectable& widget) const { return held() == &widget; }
  bool down() const { return down_; }
  // Whether the finger may press this frame: it is up and was not lifted this frame.
  bool free() const { return !down_ && !liftedThisFrame_; }

  // Puts the finger down on the widget's centre and keeps it there; false (nothing
  // happens) when the finger is not free or the widget is not on screen.
  bool press(ui::Selectable& widget);
  // Down and up on the widget in one frame: a click of a button. As `press`.
  bool tap(ui::Selectable& widget);
  // Moves the held finger by `delta` screen units; false when nothing is held or it would
  // leave the screen, and the finger is lifted.
  bool drag(Vec2 delta);
  // Lifts the finger where it is, when it is down (also from a widget that went away).
  void lift();

 private:
  Vec2 screen() const;

  World* world_;
  Ref<ui::Selectable> held_;
  Vec2 at_{0.0f};
  bool down_ = false;
  bool liftedThisFrame_ = false;
};

}  // namespace skirmish
