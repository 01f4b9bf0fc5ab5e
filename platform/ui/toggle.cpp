/*
 * Holds an on/off state that flips when a press is released inside the widget's rectangle.
 */
#include "platform/ui/toggle.h"

#include "platform/engine/assets.h"

namespace skirmish::ui {

void Toggle::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.get("isOn", isOn_);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.invoke(on);
}

bool Toggle::click() {
  if (!usable()) return false;
  setIsOn(!isOn_);
  return true;
}

void Toggle::pointerDown(Vec2 position) {
  (void)position;
  pressed_ = true;
}

void Toggle::pointerUp(Vec2 position) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  // The release can arrive after the widget became unusable; click checks that again and then does
  // nothing.
  if (wasPressed && hit(position)) click();
}

}  // namespace skirmish::ui
