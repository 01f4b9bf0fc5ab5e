/*
 * Stacks the active children of a content object along one axis and turns drags into a scroll
 * fraction from 0 to 1. relayout measures the items and stores contentSize_, which pointerDrag
 * compares with the list's own rectangle, so drags work from the sizes of the last relayout.
 */
#include "platform/ui/scroll_list.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace skirmish::ui {

void ScrollList::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.object("content", content_);
  config.get("spacing", spacing_);
  config.get("vertical", vertical_);
}

GameObject& ScrollList::content() const {
  GameObject* c = content_.get();
  return c != nullptr ? *c : gameObject();
}

int ScrollList::itemCount() const {
  int n = 0;
  for (const Transform* child : content().transform().children()) n += child->gameObject().activeSelf() ? 1 : 0;
  return n;
}

void ScrollList::relayout() {
  float along = 0.0f;
  float across = 0.0f;
  int placed = 0;
  for (Transform* child : content().transform().children()) {
    // Inactive items take neither room nor spacing, and keep their old position.
    if (!child->gameObject().activeSelf()) continue;
    const RectTransform* rect = child->gameObject().getComponent<RectTransform>();
    const Vec2 size = rect != nullptr ? Vec2(rect->width(), rect->height()) : Vec2(0.0f);
    if (placed++ > 0) along += spacing_;
    // Items hang below (or right of) the content's origin; the pivot puts their centre there.
    const Vec2 pivot = rect != nullptr ? rect->pivot() : Vec2(0.5f);
    Vec3 p = child->localPosition();
    if (vertical_) {
      // y runs upwards, so items go to negative y, offset by the part above the pivot. Two items
      // 30 high with centred pivots and spacing 4 land at -15 and -49, and the total length is 64.
      p.y = -(along + size.y * (1.0f - pivot.y));
    } else {
      p.x = along + size.x * pivot.x;
    }
    child->setLocalPosition(p);
    along += vertical_ ? size.y : size.x;
    across = std::max(across, vertical_ ? size.x : size.y);
  }
  contentSize_ = vertical_ ? Vec2(across, along) : Vec2(along, across);
  // When the list holds its own items, its rectangle is the view; resizing it to the content would
  // leave no overflow to scroll.
  if (RectTransform* rect = content().getComponent<RectTransform>(); rect != nullptr && &content() != &gameObject()) {
    rect->setSize(contentSize_.x, contentSize_.y);
  }
}

float ScrollList::viewLength() const {
  const RectTransform* rect = gameObject().getComponent<RectTransform>();
  if (rect == nullptr) return 0.0f;
  return vertical_ ? rect->height() : rect->width();
}

void ScrollList::pointerDrag(Vec2 position, Vec2 delta) {
  (void)position;
  const float overflow = (vertical_ ? contentSize_.y : contentSize_.x) - viewLength();
  // Content that fits has nothing to scroll, and returning here also avoids dividing by zero. With
  // content 300 and view 100, dragging up 50 adds 50 / 200 = 0.25.
  if (overflow <= 0.0f) return;
  // Dragging up (or left) brings later items into view.
  setScrollPosition(scroll_ + (vertical_ ? delta.y : -delta.x) / overflow);
}

}  // namespace skirmish::ui
