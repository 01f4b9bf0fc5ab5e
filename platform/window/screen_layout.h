#pragma once
// How the widgets' reference screen maps onto a window: the reference height (1080 units)
// fills the window's height and the width follows the window's shape (1920 units at 16:9).
// Units count from the bottom left, window pixels from the top left.

#include "common/math.h"

namespace skirmish {

namespace ui {
class RectTransform;
}

struct ScreenLayout {
  Vec2 window{1920.0f, 1080.0f};  // pixels
  float pixelsPerUnit = 1.0f;

  // The window's size in widget units (what UiSystem::screenSize holds).
  Vec2 units() const { return window / pixelsPerUnit; }
  Vec2 toPixels(Vec2 units) const { return {units.x * pixelsPerUnit, window.y - units.y * pixelsPerUnit}; }
  Vec2 toUnits(Vec2 pixels) const { return Vec2(pixels.x, window.y - pixels.y) / pixelsPerUnit; }
};

ScreenLayout screenLayout(Vec2 windowPixels);

// A screen widget's rectangle in window pixels: top left and bottom right.
struct PixelRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
};
PixelRect pixelRect(const ui::RectTransform& rect, const ScreenLayout& layout);

}  // namespace skirmish
