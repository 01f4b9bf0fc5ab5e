#pragma once
// "RectTransform": the size of a widget's rectangle and where it sits. Screen widgets work
// in the units of a reference screen 1080 high (1920 wide at 16:9; the window scales it,
// see UiSystem::screenSize), x and y from its bottom left. World-space widgets (a bar over
// a hero) use their object's world position, in world units.
// Settings: {"type": "RectTransform", "width": 100, "height": 30, "pivot": [0.5, 0.5],
//            "anchor": "topRight", "worldSpace": false}.
// Without an anchor a widget's local x, y count from its parent's place (the parent's
// pivot, or for a parent without a rectangle its own place the same way; the screen's
// bottom left at the root). With one, they count from that point of the parent's rectangle
// (the screen for a widget whose parent has none): "bottomLeft", "bottom", "bottomRight",
// "left", "centre", "right", "topLeft", "top", "topRight". So a widget anchored "topRight"
// at (-20, -20) keeps its place by the corner on any window shape.

#include <optional>

#include "common/math.h"
#include "platform/engine/component.h"

namespace skirmish::ui {

class RectTransform final : public Component {
 public:
  void configure(ConfigReader& config) override;

  // Pixels (units for world-space widgets); never negative.
  float width() const { return width_; }
  float height() const { return height_; }
  void setSize(float width, float height);
  // The point of the rectangle the position names: (0, 0) bottom left, (1, 1) top right.
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 pivot) { pivot_ = pivot; }
  // The point of the parent's rectangle the local position counts from, (0, 0) its bottom
  // left .. (1, 1) its top right; none for the transform's own position.
  const std::optional<Vec2>& anchor() const { return anchor_; }
  void setAnchor(std::optional<Vec2> anchor) { anchor_ = anchor; }
  bool worldSpace() const { return worldSpace_; }

  // Where the pivot is on screen.
  Vec2 place() const;
  // The rectangle's bottom-left corner and size on screen, scaled by the object's scale.
  Vec2 screenMin() const;
  Vec2 screenSize() const;
  // Whether a screen point falls inside the rectangle (edges included).
  bool contains(Vec2 point) const;
  Vec2 screenCentre() const { return screenMin() + screenSize() * 0.5f; }

 private:
  float width_ = 100.0f;
  float height_ = 30.0f;
  Vec2 pivot_{0.5f, 0.5f};
  std::optional<Vec2> anchor_;
  bool worldSpace_ = false;
};

// The anchor point named in a scene file, or none for an unknown name.
std::optional<Vec2> anchorNamed(std::string_view name);

}  // namespace skirmish::ui
