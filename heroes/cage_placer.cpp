/*
 * Pushes a hero out of other cages before its own cage is shown. StartActive enables the box and
 * starts PushClear; trigger callbacks record an overlap in touch_ and its direction in move_, and
 * the routine consumes them step by step until a step passes without contact.
 */
#include "heroes/cage_placer.h"

#include "heroes/cage_controller.h"
#include "platform/physics.h"

namespace skirmish {

void CagePlacer::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("cageController", cageController);
  config.component("boxCollider", boxCollider);
  config.object("character", character);
  config.get("speed", speed);
}

void CagePlacer::StartActive() {
  touch_ = false;
  if (BoxCollider* box = boxCollider.get()) box->setEnabled(true);
  startRoutine(PushClear());
}

void CagePlacer::onTriggerEnter(Collider& other) { touched(other); }
void CagePlacer::onTriggerStay(Collider& other) { touched(other); }

void CagePlacer::touched(Collider& other) {
  const BoxCollider* box = boxCollider.get();
  if (box == nullptr || !box->isActiveAndEnabled()) return;
  const GameObject& o = other.gameObject();
  if (!o.compareTag("Cage") && o.layer() != kCageLayer) return;
  // The placer's own object may match the tag or layer too and must not push itself.
  if (&o == &gameObject()) return;
  touch_ = true;
  move_ = box->transform().position() - other.transform().position();
  move_.y = 0.0f;
}

Routine CagePlacer::PushClear() {
  for (;;) {
    co_await Seconds(kStepSeconds);
    GameObject* hero = character.get();
    if (!touch_) break;
    // Cleared before the next wait, so only a fresh trigger callback keeps the push going. With
    // speed 1, an offset of 2 moves the hero 0.06 per step.
    touch_ = false;
    if (hero != nullptr) hero->transform().translate(move_ * speed * kStepSeconds, Space::World);
  }
  if (BoxCollider* box = boxCollider.get()) box->setEnabled(false);
  if (GameObject* hero = character.get()) hero->transform().setRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (CageController* cage = cageController.get()) cage->gameObject().setActive(true);
}

}  // namespace skirmish
