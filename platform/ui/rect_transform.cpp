#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"

namespace skirmish::ui {

void RectTransform::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("width", width_);
  config.get("height", height_);
  config.get("pivot", pivot_);
  if (width_ < 0.0f || height_ < 0.0f) config.fail(width_ < 0.0f ? "width" : "height", "must not be negative");
}

void RectTransform::setSize(float width, float height) {
  width_ = std::max(0.0f, width);
  height_ = std::max(0.0f, height);
}

Vec2 RectTransform::screenSize() const {
  const Vec3 scale = transform().lossyScale();
  return {width_ * std::abs(scale.x), height_ * std::abs(scale.y)};
}

Vec2 RectTransform::screenMin() const {
  const Vec3 p = transform().position();
  return Vec2(p.x, p.y) - screenSize() * pivot_;
}

bool RectTransform::contains(Vec2 point) const {
  const Vec2 lo = screenMin();
  const Vec2 hi = lo + screenSize();
  return point.x >= lo.x && point.y >= lo.y && point.x <= hi.x && point.y <= hi.y;
}

}  // namespace skirmish::ui
