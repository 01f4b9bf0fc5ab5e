/*
 * Turns touches on the fire button into fire and look input for the local hero. The hero is looked
 * up afresh on each event, so input goes to whichever one is current, or nowhere if there is none.
 */
#include "heroes/fire_button_controller.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"

namespace skirmish {

void FireButtonController::start() {
  // PointerUp() returns the button to this position after a drag.
  home_ = transform().localPosition();
  ui::DragArea* area = gameObject().getComponent<ui::DragArea>();
  // Without a drag area area_ stays empty, and onDestroy() then leaves before it touches
  // listeners_.
  if (area == nullptr) return;
  area_ = area;
  listeners_ = {area->onPointerDown.addListener([this](Vec2) { PointerDown(); }),
                area->onDrag.addListener([this](Vec2 delta) { Drag(delta); }),
                area->onPointerUp.addListener([this](Vec2) { PointerUp(); })};
}

// The area may outlive this controller by a moment (components go last to first), and its
// release must not reach a controller that is gone.
void FireButtonController::onDestroy() {
  ui::DragArea* area = area_.get();
  if (area == nullptr) return;
  // The indexes follow the order in which start() added the listeners: down, drag, up.
  area->onPointerDown.removeListener(listeners_[0]);
  area->onDrag.removeListener(listeners_[1]);
  area->onPointerUp.removeListener(listeners_[2]);
  // A button destroyed while held still sends its release, so the hero is not left with the fire
  // input down.
  if (area->pressed()) PointerUp();
}

Character* FireButtonController::localHero() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr ? match->localHero() : nullptr;
}

void FireButtonController::PointerDown() {
  if (Character* hero = localHero()) {
    if (HeroController* controller = hero->characterController.get()) controller->UITouchFireDown();
  }
}

void FireButtonController::Drag(Vec2 delta) {
  transform().setLocalPosition(transform().localPosition() + Vec3(delta, 0.0f));
  if (Character* hero = localHero()) {
    if (CharacterMovement* movement = hero->characterMovement.get()) movement->Look(delta);
  }
}

void FireButtonController::PointerUp() {
  if (Character* hero = localHero()) {
    if (HeroController* controller = hero->characterController.get()) controller->UITouchFireUp();
  }
  transform().setLocalPosition(home_);
}

}  // namespace skirmish
