#include "heroes/fire_button_controller.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"
#include "platform/ui.h"

namespace skirmish {

void FireButtonController::start() {
  home_ = transform().localPosition();
  if (ui::DragArea* area = gameObject().getComponent<ui::DragArea>()) {
    area->onPointerDown.addListener([this](Vec2) { PointerDown(); });
    area->onDrag.addListener([this](Vec2 delta) { Drag(delta); });
    area->onPointerUp.addListener([this](Vec2) { PointerUp(); });
  }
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
