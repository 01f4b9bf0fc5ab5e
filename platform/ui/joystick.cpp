/*
 * Turns pointer positions into a stick vector and moves the optional handle to match. Presses and
 * drags go through follow, which measures from the rectangle's centre; lifting the pointer or
 * disabling the widget goes through release, which zeroes the state and recentres the handle.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace skirmish::ui {

void Joystick::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.object("handle", handle_);
}

void Joystick::onDisable() {
  Selectable::onDisable();
  release();
}

float Joystick::radius() const {
  const RectTransform* rect = gameObject().getComponent<RectTransform>();
  if (rect == nullptr) return 0.0f;
  const Vec2 size = rect->screenSize();
  return std::min(size.x, size.y) * 0.5f;
}

void Joystick::follow(Vec2 position) {
  const RectTransform* rect = gameObject().getComponent<RectTransform>();
  const float r = radius();
  if (rect == nullptr || r <= 0.0f) return;
  Vec2 v = (position - rect->screenCentre()) / r;
  const float length = glm::length(v);
  // Direction is kept and only the excess is cut: at radius 50, a pointer 100 right of the centre
  // gives (2, 0), shortened to (1, 0).
  if (length > 1.0f) v /= length;
  vector_ = v;
  if (GameObject* h = handle_.get()) h->transform().setLocalPosition({v.x * r, v.y * r, 0.0f});
}

void Joystick::release() {
  pressed_ = false;
  vector_ = Vec2(0.0f);
  if (GameObject* h = handle_.get()) h->transform().setLocalPosition(Vec3(0.0f));
}

void Joystick::pointerDown(Vec2 position) {
  pressed_ = true;
  follow(position);
}

void Joystick::pointerDrag(Vec2 position, Vec2 delta) {
  (void)delta;
  // Disabling mid-press clears pressed_, so later drags of that press are ignored until a new
  // pointerDown.
  if (pressed_) follow(position);
}

void Joystick::pointerUp(Vec2 position) {
  (void)position;
  release();
}

}  // namespace skirmish::ui
