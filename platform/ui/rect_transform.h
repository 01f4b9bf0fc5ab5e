#pragma once
// "RectTransform": the size of a widget's rectangle. Its place is the object's transform:
// screen widgets use x, y in pixels from the bottom left of the screen (children relative
// to their parent); world-space widgets (a bar over a hero) use the world position.
// Settings: {"type": "RectTransform", "width": 100, "height": 30, "pivot": [0.5, 0.5]}.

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
};

}  // namespace skirmish::ui
