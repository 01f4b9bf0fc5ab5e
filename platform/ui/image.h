#pragma once
// "Image": a sprite, tinted, optionally filled part way (health bars, cooldown dials).
// Settings: {"type": "Image", "sprite": "Sprites/helmet/cap", "colour": [1, 1, 1, 1],
// "fillAmount": 1, "nativeSize": [64, 64]}.

#include <string>

#include "common/math.h"
#include "platform/engine/component.h"

namespace skirmish::ui {

class Image final : public Component {
 public:
  void configure(ConfigReader& config) override;

  // A sprite name (a path under the sprite library); "" draws a plain rectangle.
  const std::string& sprite() const { return sprite_; }
  void setSprite(std::string sprite) { sprite_ = std::move(sprite); }
  const Vec4& colour() const { return colour_; }
  void setColour(const Vec4& colour) { colour_ = colour; }
  // The drawn share, 0..1 (values outside are clamped).
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);
  // The sprite's own size in pixels, as the scene gives it.
  Vec2 nativeSize() const { return nativeSize_; }
  void setNativeSizeValue(Vec2 size) { nativeSize_ = size; }
  // Gives the object's RectTransform the native size (adds one if missing).
  void setNativeSize();

 private:
  std::string sprite_;
  Vec4 colour_{1.0f};
  float fillAmount_ = 1.0f;
  Vec2 nativeSize_{100.0f, 100.0f};
};

}  // namespace skirmish::ui
