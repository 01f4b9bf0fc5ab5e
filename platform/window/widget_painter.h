#pragma once
// Paints the world's widget tree into Dear ImGui's background draw list: texts, images (a
// sprite without a picture draws as its tint), fills, buttons, sliders, toggles, input
// fields, drop-downs, scroll lists (their items clipped to them), the joystick; drag areas
// are invisible. Children paint over their parents, later siblings over earlier ones.
// Screen widgets are laid out in reference units (rect_transform.h) and scaled to the
// window; world-space widgets are placed through the view, and left out where solid
// colliders of `occluders` stand between them and the eye (no bars through walls).

#include <cstdint>

#include "common/math.h"
#include "platform/render/view.h"
#include "platform/window/screen_layout.h"

struct ImDrawList;

namespace skirmish {

class GameObject;
class PhysicsWorld;
class World;
namespace ui {
class RectTransform;
}

class WidgetPainter {
 public:
  // Call between GameWindow::beginOverlay and drawOverlay. `view`: the frame's view, for
  // world-space widgets (null: none drawn).
  void paint(World& world, const ScreenLayout& layout, const View* view, std::uint32_t occluders);

 private:
  struct Box {
    Vec2 min;  // top left, window pixels
    Vec2 max;
  };

  void visit(const GameObject& object);
  bool place(const ui::RectTransform& rect, Box& out) const;
  bool hidden(const Vec3& point) const;
  void paintWidgets(const GameObject& object, const Box& box);

  ImDrawList* list_ = nullptr;
  ScreenLayout layout_;
  Vec2 window_{0.0f};
  float scale_ = 1.0f;
  const View* view_ = nullptr;
  const PhysicsWorld* physics_ = nullptr;
  std::uint32_t occluders_ = 0;
};

}  // namespace skirmish
