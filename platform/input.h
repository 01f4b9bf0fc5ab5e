#pragma once
// Input as game code reads it: keyboard axes and keys, the pointer, the touch joystick
// flag. In a window it is fed from SDL; headless from a scripted source (tests, the
// autopilot). Keys are named ("W", "Space", "Mouse0", "Escape", "1"...).

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/math.h"

namespace skirmish {

enum class PointerPhase { None, Down, Drag, Up };

struct PointerEvent {
  PointerPhase phase = PointerPhase::None;
  Vec2 position{0.0f};
  Vec2 delta{0.0f};
};

class InputState {
 public:
  // -1..1; "Horizontal" and "Vertical".
  float axis(std::string_view name) const;
  bool key(std::string_view name) const { return held_.count(std::string(name)) != 0; }
  bool keyDown(std::string_view name) const { return down_.count(std::string(name)) != 0; }
  bool keyUp(std::string_view name) const { return up_.count(std::string(name)) != 0; }
  // Pointer events of this frame, in order.
  const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
  bool pointerHeld() const { return pointerHeld_; }
  Vec2 pointerPosition() const { return pointerPosition_; }
  // A touch device: the on-screen joystick and buttons drive the hero.
  bool isMobile() const { return mobile_; }
  // Mouse look of this frame in pixels (right and down positive); zero while the mouse
  // works the pointer instead.
  Vec2 look() const { return look_; }
  // Text typed this frame (UTF-8).
  const std::string& typed() const { return typed_; }

  // --- feeding (the window's event pump or a scripted source)
  void setMobile(bool mobile) { mobile_ = mobile; }
  void setAxis(std::string_view name, float value);
  void pressKey(std::string_view name);
  void releaseKey(std::string_view name);
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp(Vec2 position);
  void addLook(Vec2 delta) { look_ += delta; }
  void addTyped(std::string_view text) { typed_ += text; }
  // Called by the world after each frame: this frame's presses, releases and pointer
  // events are over.
  void endFrame();

 private:
  float horizontal_ = 0.0f;
  float vertical_ = 0.0f;
  std::set<std::string, std::less<>> held_;
  std::set<std::string, std::less<>> down_;
  std::set<std::string, std::less<>> up_;
  std::vector<PointerEvent> pointer_;
  bool pointerHeld_ = false;
  Vec2 pointerPosition_{0.0f};
  Vec2 look_{0.0f};
  std::string typed_;
  bool mobile_ = false;
};

}  // namespace skirmish
