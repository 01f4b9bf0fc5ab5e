/*
 * Reads an image's settings and can copy its native size to the RectTransform on the same object.
 */
#include "platform/ui/image.h"

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace skirmish::ui {

void Image::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("sprite", sprite_);
  config.get("colour", colour_);
  // Read into a local so the setting passes through the setter's clamp: 1.5 is stored as 1.
  float fill = fillAmount_;
  config.get("fillAmount", fill);
  setFillAmount(fill);
  config.get("nativeSize", nativeSize_);
}

void Image::setFillAmount(float amount) { fillAmount_ = clampf(amount, 0.0f, 1.0f); }

void Image::setNativeSize() {
  RectTransform* rect = gameObject().getComponent<RectTransform>();
  if (rect == nullptr) rect = &gameObject().addComponent<RectTransform>();
  rect->setSize(nativeSize_.x, nativeSize_.y);
}

}  // namespace skirmish::ui
