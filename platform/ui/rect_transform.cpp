/*
 * Works out where a widget's rectangle lies on screen from its size, pivot, anchor and parents.
 * place finds the pivot's position, climbing through placeOf where there is no anchor; screenMin
 * steps back from it by the pivot's share of the scaled size, and contains tests against the
 * result. Nothing is cached, so each query walks the parents again and sees their current
 * positions.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_system.h"

namespace skirmish::ui {

namespace {

constexpr std::array<std::pair<std::string_view, Vec2>, 9> kAnchors{{
    {"bottomLeft", {0.0f, 0.0f}},
    {"bottom", {0.5f, 0.0f}},
    {"bottomRight", {1.0f, 0.0f}},
    {"left", {0.0f, 0.5f}},
    {"centre", {0.5f, 0.5f}},
    {"right", {1.0f, 0.5f}},
    {"topLeft", {0.0f, 1.0f}},
    {"top", {0.5f, 1.0f}},
    {"topRight", {1.0f, 1.0f}},
}};

}  // namespace

std::optional<Vec2> anchorNamed(std::string_view name) {
  for (const auto& [n, point] : kAnchors) {
    if (n == name) return point;
  }
  return std::nullopt;
}

void RectTransform::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("width", width_);
  config.get("height", height_);
  config.get("pivot", pivot_);
  config.get("worldSpace", worldSpace_);
  if (width_ < 0.0f || height_ < 0.0f) config.fail(width_ < 0.0f ? "width" : "height", "must not be negative");
  std::string anchor;
  config.get("anchor", anchor);
  // A missing or empty setting leaves the anchor as it was; an unknown name clears it and fails
  // the load.
  if (!anchor.empty()) {
    anchor_ = anchorNamed(anchor);
    if (!anchor_) config.fail("anchor", "must be a corner, an edge's middle or \"centre\" (topLeft, top, ...)");
  }
}

void RectTransform::setSize(float width, float height) {
  width_ = std::max(0.0f, width);
  height_ = std::max(0.0f, height);
}

Vec2 RectTransform::screenSize() const {
  // Mirrored objects have a negative scale; the absolute value keeps the size positive, so
  // screenMin stays the lower corner.
  const Vec3 scale = transform().lossyScale();
  return {width_ * std::abs(scale.x), height_ * std::abs(scale.y)};
}

namespace {

// A screen place for any object of a widget tree: a widget's pivot, else the parent's place
// plus the object's offset.
Vec2 placeOf(const Transform* t) {
  if (t == nullptr) return Vec2(0.0f);
  // A parent with a rectangle answers through its own place, which respects its anchor or
  // world-space flag; recursion ends above the root at (0, 0).
  if (const RectTransform* rect = t->gameObject().getComponent<RectTransform>()) return rect->place();
  const Vec3 local = t->localPosition();
  return placeOf(t->parent()) + Vec2(local.x, local.y);
}

}  // namespace

Vec2 RectTransform::place() const {
  if (worldSpace_) {
    const Vec3 p = transform().position();
    return {p.x, p.y};
  }
  const Vec3 local = transform().localPosition();
  const Transform* parent = transform().parent();
  if (!anchor_) return placeOf(parent) + Vec2(local.x, local.y);
  Vec2 min(0.0f);
  // The area the anchor refers to: the parent's rectangle, else the UI system's current screen,
  // else the reference screen in a world without that system.
  Vec2 size = UiSystem::kReferenceScreen;
  if (const RectTransform* rect = parent != nullptr ? parent->gameObject().getComponent<RectTransform>() : nullptr) {
    min = rect->screenMin();
    size = rect->screenSize();
  } else if (const UiSystem* ui = world().system<UiSystem>()) {
    size = ui->screenSize();
  }
  // On a 1920 by 1080 screen, anchor (1, 1) with local (-20, -20) gives (1900, 1060). A 100 by 30
  // widget with a centred pivot then has its lower corner at (1850, 1045).
  return min + size * *anchor_ + Vec2(local.x, local.y);
}

Vec2 RectTransform::screenMin() const { return place() - screenSize() * pivot_; }

bool RectTransform::contains(Vec2 point) const {
  const Vec2 lo = screenMin();
  const Vec2 hi = lo + screenSize();
  return point.x >= lo.x && point.y >= lo.y && point.x <= hi.x && point.y <= hi.y;
}

}  // namespace skirmish::ui
