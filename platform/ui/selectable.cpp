/*
 * Keeps a widget in the UI system's list while it is enabled, and tests points against its
 * rectangle.
 */
#include "platform/ui/selectable.h"

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace skirmish::ui {

void Selectable::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("interactable", interactable_);
}

void Selectable::onEnable() {
  if (UiSystem* system = world().system<UiSystem>()) system->add(*this);
}

// The list holds plain pointers, so an override must call this, as Joystick does, or the widget
// stays listed.
void Selectable::onDisable() {
  if (UiSystem* system = world().system<UiSystem>()) system->remove(*this);
}

bool Selectable::hit(Vec2 point) const {
  const RectTransform* rect = gameObject().getComponent<RectTransform>();
  return rect != nullptr && rect->contains(point);
}

}  // namespace skirmish::ui
