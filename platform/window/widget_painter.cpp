/*
 * Paints the world's UI widgets into ImGui's background draw list. paint stores the frame's
 * layout, view and physics, then visit walks the object tree, parents before children. place works
 * out a widget's pixel box, either from the screen layout or by projecting a world position, and
 * paintWidgets draws the object's components into it. It has to run between the start of an ImGui
 * frame and its rendering, because the draw list belongs to that frame.
 */
#include "platform/window/widget_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"
#include "platform/ui.h"

namespace skirmish {

namespace {

// Colours of widgets that have no image of their own.
constexpr Vec4 kPanel{0.12f, 0.14f, 0.18f, 0.72f};
constexpr Vec4 kPanelEdge{0.85f, 0.88f, 0.95f, 0.9f};
constexpr Vec4 kAccent{0.95f, 0.75f, 0.2f, 1.0f};
constexpr Vec4 kFaint{0.7f, 0.72f, 0.76f, 0.8f};
// In window pixels at any scale, unlike the corner radius, which follows scale_.
constexpr float kEdge = 2.0f;
// A world-space widget this close behind a surface (its own hero's head) still shows.
constexpr float kOcclusionSlack = 0.5f;

ImU32 rgba(const Vec4& c) {
  // Adding 0.5 rounds to the nearest step: 0.5 gives 128. The clamp keeps a value above 1 from
  // spilling into the neighbouring channel of the packed colour.
  const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

}  // namespace

void WidgetPainter::paint(World& world, const ScreenLayout& layout, const View* view, std::uint32_t occluders) {
  list_ = ImGui::GetBackgroundDrawList();
  physics_ = world.system<PhysicsWorld>();
  occluders_ = occluders;
  layout_ = layout;
  window_ = layout.window;
  scale_ = layout.pixelsPerUnit;
  view_ = view;
  for (const GameObject* root : world.roots()) visit(*root);
}

void WidgetPainter::visit(const GameObject& object) {
  if (!object.activeInHierarchy()) return;
  const ui::RectTransform* rect = object.getComponent<ui::RectTransform>();
  Box box;
  // An object without a usable box paints nothing itself, but its children are still visited; an
  // inactive one hides its whole subtree.
  const bool placed = rect != nullptr && rect->enabled() && place(*rect, box);
  if (placed) paintWidgets(object, box);
  const ui::ScrollList* scroll = placed ? object.getComponent<ui::ScrollList>() : nullptr;
  // Pushed after the list's own widgets are painted, so it clips the children alone. It is cut
  // with the clip already in force, so nested lists stay inside outer ones.
  if (scroll != nullptr) list_->PushClipRect(im(box.min), im(box.max), true);
  for (const Transform* child : object.transform().children()) visit(child->gameObject());
  if (scroll != nullptr) list_->PopClipRect();
}

bool WidgetPainter::place(const ui::RectTransform& rect, Box& out) const {
  if (!rect.worldSpace()) {
    const PixelRect r = pixelRect(rect, layout_);
    out = {r.min, r.max};
    return true;
  }
  if (view_ == nullptr) return false;
  // A world-space rectangle faces the viewer: its width measured across the view.
  const Transform& t = rect.transform();
  // The first column of the inverse view matrix is the camera's right axis in world space.
  // Projecting a point half a unit along it gives the scale: 40 pixels apart means 80 pixels per
  // unit, so a widget 1.5 wide covers 120.
  const Vec3 across = Vec3(glm::inverse(view_->view)[0]);
  bool visible = false;
  bool edgeVisible = false;
  const Vec2 centre = view_->toScreen(t.position(), window_, &visible);
  const Vec2 edge = view_->toScreen(t.position() + across * 0.5f, window_, &edgeVisible);
  if (!visible || !edgeVisible || hidden(t.position())) return false;
  const float pixelsPerMetre = glm::length(edge - centre) * 2.0f;
  const Vec2 size = rect.screenSize() * pixelsPerMetre;
  const Vec2 pivot = rect.pivot();
  // Pivots count from the bottom and pixels from the top, hence 1 - pivot.y: a pivot at y = 0 puts
  // the whole box above the point.
  out.min = {centre.x - size.x * pivot.x, centre.y - size.y * (1.0f - pivot.y)};
  out.max = out.min + size;
  return out.max.x >= 0.0f && out.max.y >= 0.0f && out.min.x <= window_.x && out.min.y <= window_.y;
}

bool WidgetPainter::hidden(const Vec3& point) const {
  if (physics_ == nullptr) return false;
  const Vec3 towards = point - view_->eye;
  const float distance = glm::length(towards);
  // The ray stops 0.5 short: for a point 10 units away it covers 9.5, so a surface at 9.7 does not
  // hide the widget. Nearer than 0.5 there is no ray to cast.
  return distance > kOcclusionSlack &&
         physics_->raycast(view_->eye, towards, distance - kOcclusionSlack, static_cast<LayerMask>(occluders_));
}

void WidgetPainter::paintWidgets(const GameObject& object, const Box& box) {
  const ImVec2 lo = im(box.min);
  const ImVec2 hi = im(box.max);
  const float width = box.max.x - box.min.x;
  const float height = box.max.y - box.min.y;
  const ui::Image* image = object.getComponent<ui::Image>();
  if (image != nullptr && image->enabled()) {
    // Fills from the left: 0.25 of a 200 pixel box paints 50 pixels.
    const float fill = image->fillAmount();
    if (fill > 0.0f) list_->AddRectFilled(lo, ImVec2(lo.x + width * fill, hi.y), rgba(image->colour()));
  }
  // Presence alone counts here, so a button whose image is disabled gets no panel either.
  const bool ownLook = image != nullptr;
  if (const auto* button = object.getComponent<ui::Button>(); button != nullptr && !ownLook) {
    list_->AddRectFilled(lo, hi, rgba(kPanel), 6.0f * scale_);
    list_->AddRect(lo, hi, rgba(button->usable() ? kPanelEdge : kFaint), 6.0f * scale_, 0, kEdge);
  }
  if (const auto* slider = object.getComponent<ui::Slider>()) {
    const float y = (lo.y + hi.y) * 0.5f;
    // At value 0.25 on a 200 pixel track, the knob's centre and the end of the accent bar lie 50
    // pixels from the left.
    const float x = lo.x + width * slider->normalizedValue();
    list_->AddRectFilled(ImVec2(lo.x, y - height * 0.15f), ImVec2(hi.x, y + height * 0.15f), rgba(kPanel));
    list_->AddRectFilled(ImVec2(lo.x, y - height * 0.15f), ImVec2(x, y + height * 0.15f), rgba(kAccent));
    list_->AddCircleFilled(ImVec2(x, y), height * 0.4f, rgba(kPanelEdge));
  }
  if (const auto* toggle = object.getComponent<ui::Toggle>()) {
    const float side = std::min(width, height);
    const ImVec2 boxHi(lo.x + side, lo.y + side);
    list_->AddRectFilled(lo, boxHi, rgba(kPanel));
    list_->AddRect(lo, boxHi, rgba(kPanelEdge), 0.0f, 0, kEdge);
    const float inset = side * 0.22f;
    if (toggle->isOn()) {
      list_->AddRectFilled(ImVec2(lo.x + inset, lo.y + inset), ImVec2(boxHi.x - inset, boxHi.y - inset), rgba(kAccent));
    }
  }
  // A 40 pixel box gets 24 pixel text; below about 13 pixels of height the minimum of 8 takes
  // over.
  const float fontPixels = std::max(8.0f, height * 0.6f);
  const auto label = [&](std::string_view text, const Vec4& colour, float pixels, bool centred) {
    if (text.empty()) return;
    ImFont* font = ImGui::GetFont();
    // Measured with the same wrap width as it is drawn, so a text of several lines is centred as a
    // block.
    const ImVec2 size =
        font->CalcTextSizeA(pixels, width > 0.0f ? width : 1e6f, width, text.data(), text.data() + text.size());
    const float x = centred ? lo.x + (width - size.x) * 0.5f : lo.x + 6.0f * scale_;
    const float y = lo.y + (height - size.y) * 0.5f;
    list_->AddText(font, pixels, ImVec2(x, y), rgba(colour), text.data(), text.data() + text.size(), width);
  };
  if (const auto* field = object.getComponent<ui::InputField>()) {
    list_->AddRectFilled(lo, hi, rgba(kPanel));
    list_->AddRect(lo, hi, rgba(field->focused() ? kAccent : kPanelEdge), 0.0f, 0, kEdge);
    const bool empty = field->text().empty();
    label(empty ? field->placeholder() : field->text(), empty ? kFaint : Vec4(1.0f), fontPixels, false);
  }
  if (const auto* dropdown = object.getComponent<ui::Dropdown>()) {
    list_->AddRectFilled(lo, hi, rgba(kPanel));
    list_->AddRect(lo, hi, rgba(kPanelEdge), 0.0f, 0, kEdge);
    label(dropdown->selectedText(), Vec4(1.0f), fontPixels, false);
    const float s = height * 0.2f;
    const ImVec2 c(hi.x - height * 0.5f, (lo.y + hi.y) * 0.5f);
    list_->AddTriangleFilled(ImVec2(c.x - s, c.y - s * 0.5f), ImVec2(c.x + s, c.y - s * 0.5f),
                             ImVec2(c.x, c.y + s * 0.7f), rgba(kPanelEdge));
  }
  if (const auto* stick = object.getComponent<ui::Joystick>()) {
    const ImVec2 c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    const float r = std::min(width, height) * 0.5f;
    list_->AddCircleFilled(c, r, rgba(kPanel));
    list_->AddCircle(c, r, rgba(kPanelEdge), 0, kEdge);
    const Vec2 v = stick->vector();
    // The stick's y points up and pixels run down, hence the minus. At full deflection with r = 60
    // the knob moves 30 pixels, and its radius of 24 keeps it inside the ring.
    list_->AddCircleFilled(ImVec2(c.x + v.x * r * 0.5f, c.y - v.y * r * 0.5f), r * 0.4f, rgba(kPanelEdge));
  }
  // Painted last so that the text lies over an image or panel on the same object.
  if (const auto* text = object.getComponent<ui::Text>(); text != nullptr && text->enabled()) {
    label(text->text(), text->colour(), static_cast<float>(text->fontSize()) * scale_, true);
  }
}

}  // namespace skirmish
