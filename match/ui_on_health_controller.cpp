/*
 * Picks the object to turn in awake and the camera to follow in start, each only when not already
 * set, then lateUpdate copies the camera's direction to the bar, skipping frames where either is
 * missing.
 */
#include "match/ui_on_health_controller.h"

#include "match/arena_manager.h"

namespace skirmish {

void UIOnHealthController::configure(ConfigReader& config) {
  HeadBar::configure(config);
  config.object("uiLook", uiLook);
}

void UIOnHealthController::awake() {
  if (!uiLook) uiLook = gameObject();
}

void UIOnHealthController::start() {
  if (camera) return;
  if (const ArenaManager* arena = ArenaManager::instan(world())) camera = arena->camera;
}

void UIOnHealthController::lateUpdate() {
  const GameObject* view = camera.get();
  GameObject* bar = uiLook.get();
  if (view == nullptr || bar == nullptr) return;
  bar->transform().setRotation(lookRotation(view->transform().forward()));
}

}  // namespace skirmish
