/*
 * SetButton stores the dance id that a later click reads back: the click arrives by name through
 * invokeMethod, and _Dance passes the stored id to the local hero's controller before it sets the
 * rig's free-camera flag.
 */
#include "match/dance_button.h"

#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/camera_controller.h"

namespace skirmish {

void DanceButton::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("txtNameDance", txtNameDance);
  config.component("avtDance", avtDance);
}

bool DanceButton::invokeMethod(std::string_view method) {
  if (method != "_Dance") return false;
  _Dance();
  return true;
}

void DanceButton::SetButton(const std::string& nameDance, int id, const std::string& avtPath) {
  if (ui::Text* t = txtNameDance.get()) t->setText(nameDance);
  idDance = id;
  if (ui::Image* image = avtDance.get()) image->setSprite("Sprites/dance/" + avtPath);
}

void DanceButton::_Dance() {
  ArenaManager* arena = ArenaManager::instan(world());
  Character* hero = arena != nullptr ? arena->playerCharacter.get() : nullptr;
  // A null arena leaves hero null as well, so this test also covers the arena pointer used below
  // for the camera.
  if (hero == nullptr || hero->death) return;
  if (HeroController* control = hero->characterController.get()) control->Dance(idDance);
  if (CameraController* rig = arena->cameraController.get()) rig->freeCamera = true;
}

}  // namespace skirmish
