/*
 * Computes the scale between widget units and window pixels, and turns widget rectangles into
 * pixel ones.
 */
#include "platform/window/screen_layout.h"

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace skirmish {

ScreenLayout screenLayout(Vec2 windowPixels) {
  // A zero height would give scale 0, by which toUnits divides; the reference height gives 1.
  const float height = windowPixels.y > 0.0f ? windowPixels.y : ui::UiSystem::kReferenceScreen.y;
  return {.window = windowPixels, .pixelsPerUnit = height / ui::UiSystem::kReferenceScreen.y};
}

PixelRect pixelRect(const ui::RectTransform& rect, const ScreenLayout& layout) {
  const Vec2 lo = rect.screenMin();
  const Vec2 hi = lo + rect.screenSize();
  // The y axis flips, so the top left pixel comes from the widget's highest y.
  return {layout.toPixels(Vec2(lo.x, hi.y)), layout.toPixels(Vec2(hi.x, lo.y))};
}

}  // namespace skirmish
