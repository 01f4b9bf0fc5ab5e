/*
 * Gathers input as it is fed in and answers questions about the current frame. Held keys, axes and
 * the pointer position last until changed. Presses, releases, pointer events, look and typed text
 * pile up until endFrame clears them, so it must run after the game has read them.
 */
#include "platform/input.h"

#include <algorithm>

namespace skirmish {

float InputState::axis(std::string_view name) const {
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return 0.0f;
}

void InputState::setAxis(std::string_view name, float value) {
  value = std::clamp(value, -1.0f, 1.0f);
  if (name == "Horizontal") horizontal_ = value;
  if (name == "Vertical") vertical_ = value;
}

void InputState::pressKey(std::string_view name) {
  // Repeated presses of a held key are ignored, so keyDown holds only in the frame the key went
  // down.
  if (held_.insert(std::string(name)).second) down_.insert(std::string(name));
}

void InputState::releaseKey(std::string_view name) {
  if (held_.erase(std::string(name)) != 0) up_.insert(std::string(name));
}

void InputState::pointerDown(Vec2 position) {
  pointerHeld_ = true;
  pointer_.push_back({PointerPhase::Down, position, Vec2{0.0f}});
  pointerPosition_ = position;
}

void InputState::pointerMove(Vec2 position) {
  if (!pointerHeld_) {
    pointerPosition_ = position;
    return;
  }
  // The delta is taken from the previous position, so pointerPosition_ must be updated afterwards.
  pointer_.push_back({PointerPhase::Drag, position, position - pointerPosition_});
  pointerPosition_ = position;
}

void InputState::pointerUp(Vec2 position) {
  if (!pointerHeld_) return;
  pointerHeld_ = false;
  pointer_.push_back({PointerPhase::Up, position, position - pointerPosition_});
  pointerPosition_ = position;
}

void InputState::endFrame() {
  down_.clear();
  up_.clear();
  pointer_.clear();
  look_ = Vec2(0.0f);
  typed_.clear();
}

}  // namespace skirmish
