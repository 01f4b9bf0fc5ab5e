#pragma once
// "ScrollList": a window onto a content object whose children are the items, stacked in
// order. Settings: {"type": "ScrollList", "content": "Panel/Content", "spacing": 4,
// "vertical": true}; without "content" the list's own object holds the items.

#include "common/math.h"
#include "platform/engine/object.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class ScrollList final : public Selectable {
 public:
  void configure(ConfigReader& config) override;

  // The object whose children are the items (the list's own object without a setting).
  GameObject& content() const;
  // Active items, in child order.
  int itemCount() const;
  // Stacks the active items from the top (or left) by their RectTransform sizes and the
  // spacing, and sets the content size (also on the content's RectTransform, if any).
  // Call after adding or removing items; cost linear in the items.
  void relayout();
  // Total size of the stacked items, as of the last relayout.
  Vec2 contentSize() const { return contentSize_; }
  // 0..1: 0 shows the first items, 1 the last.
  float scrollPosition() const { return scroll_; }
  void setScrollPosition(float position) { scroll_ = clampf(position, 0.0f, 1.0f); }

  // Dragging moves the content with the pointer.
  void pointerDrag(Vec2 position, Vec2 delta) override;

 private:
  float viewLength() const;

  Ref<GameObject> content_;
  float spacing_ = 0.0f;
  bool vertical_ = true;
  Vec2 contentSize_{0.0f};
  float scroll_ = 0.0f;
};

}  // namespace skirmish::ui
