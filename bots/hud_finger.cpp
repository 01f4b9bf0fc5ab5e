/*
 * Plays one finger by sending pointer events to the world's input. press() puts it down, drag()
 * moves it and lift() ends the touch, with at_ holding the last point sent. beginFrame() must run
 * each frame, or after one lift free() stays false.
 */
#include "bots/hud_finger.h"

namespace skirmish {

Vec2 HudFinger::screen() const {
  const ui::UiSystem* ui = world_->system<ui::UiSystem>();
  return ui != nullptr ? ui->screenSize() : ui::UiSystem::kReferenceScreen;
}

bool HudFinger::onScreen(const ui::Selectable& widget) const {
  const ui::UiSystem* ui = world_->system<ui::UiSystem>();
  const auto* rect = widget.gameObject().getComponent<ui::RectTransform>();
  if (ui == nullptr || rect == nullptr || rect->worldSpace() || !widget.usable()) return false;
  const Vec2 centre = rect->screenCentre();
  const Vec2 size = screen();
  if (centre.x < 0.0f || centre.y < 0.0f || centre.x > size.x || centre.y > size.y) return false;
  return ui->topmostAt(centre) == &widget;
}

bool HudFinger::press(ui::Selectable& widget) {
  if (!free() || !onScreen(widget)) return false;
  at_ = widget.gameObject().getComponent<ui::RectTransform>()->screenCentre();
  world_->input().pointerDown(at_);
  held_ = Ref<ui::Selectable>(widget);
  down_ = true;
  return true;
}

bool HudFinger::tap(ui::Selectable& widget) {
  if (!press(widget)) return false;
  lift();
  return true;
}

bool HudFinger::drag(Vec2 delta) {
  // The widget may have gone while the finger was down; lifting still sends the release, so the
  // input isn't left pressed.
  if (held() == nullptr) {
    lift();
    return false;
  }
  const Vec2 to = at_ + delta;
  const Vec2 size = screen();
  // at_ is unchanged here, so the release lands on screen: with a width of 100, moving 10 from 95
  // gives 105 and lifts at 95.
  if (to.x < 0.0f || to.y < 0.0f || to.x > size.x || to.y > size.y) {
    lift();
    return false;
  }
  at_ = to;
  world_->input().pointerMove(at_);
  return true;
}

void HudFinger::lift() {
  if (!down_) return;
  world_->input().pointerUp(at_);
  held_ = {};
  down_ = false;
  liftedThisFrame_ = true;
}

}  // namespace skirmish
