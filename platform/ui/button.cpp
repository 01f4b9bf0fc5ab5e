/*
 * Turns a press and release over the widget, or a call from code, into a click. Both routes meet
 * in click(), which tests usable() once, before the C++ listeners, so a listener that disables the
 * button does not stop the scene methods after it.
 */
#include "platform/ui/button.h"

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish::ui {

void Button::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.object("onClickTarget", target_);
  config.get("onClick", methods_);
}

bool Button::click() {
  if (!usable()) return false;
  onClick.invoke();
  invokeSceneMethods();
  return true;
}

void Button::invokeSceneMethods() {
  if (methods_.empty()) return;
  // An unset target means the button's own object; one that was set but no longer resolves gives
  // null and only a warning.
  GameObject* target = target_.empty() ? &gameObject() : target_.get();
  if (target == nullptr) {
    world().log().warn("button '{}': its click target is gone", gameObject().name());
    return;
  }
  for (const std::string& method : methods_) {
    bool handled = false;
    // Index loop: a handler may add components to the target.
    for (std::size_t i = 0; i < target->components().size(); ++i) {
      Component& c = *target->components()[i];
      if (c.isActiveAndEnabled() && c.invokeMethod(method)) handled = true;
    }
    if (!handled) {
      world().log().warn("button '{}': no enabled component of '{}' has a method '{}'", gameObject().name(),
                         target->name(), method);
    }
  }
}

void Button::pointerDown(Vec2 position) {
  (void)position;
  pressed_ = true;
}

void Button::pointerUp(Vec2 position) {
  const bool wasPressed = pressed_;
  // Cleared wherever the release lands, so a press dragged off the button is dropped.
  pressed_ = false;
  if (wasPressed && hit(position)) click();
}

}  // namespace skirmish::ui
