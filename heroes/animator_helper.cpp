/*
 * Turns named animation events into calls on the hero's controller, found through the Character
 * above this object in start(). A model without a hero uses only the dance ending, which shows its
 * weapon again.
 */
#include "heroes/animator_helper.h"

#include "heroes/character.h"
#include "heroes/character_controller_m.h"
#include "heroes/character_stat.h"

namespace skirmish {

void AnimatorHelper::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("characterStat", characterStat);
}

void AnimatorHelper::start() { character_ = gameObject().getComponentInParent<Character>(true); }

// A known name returns true even when there is no hero or controller to act on it; false means the
// name is not handled here.
bool AnimatorHelper::invokeMethod(std::string_view method) {
  Character* hero = character_.get();
  CharacterControllerM* controller = hero != nullptr ? hero->characterController.get() : nullptr;
  // Only the relay's own event: `_DanceEnd` at the same moment is the showcase model's.
  if (method == "EndDance") {
    endDance();
    return true;
  }
  if (method == "Fire") {
    // A projectile shot: the owner's copy makes it and tells the others.
    if (controller != nullptr && hero->isMine()) controller->Shoot();
    return true;
  }
  if (method == "FireTypeActive") {
    // Unlike "Fire", not limited to the owner: every copy that plays the clip shoots.
    if (controller != nullptr) controller->Shoot();
    return true;
  }
  if (method == "ActiveDamageNear") {
    if (controller != nullptr) controller->ActiveDamageNear();
    return true;
  }
  if (method == "FinishFire" || method == "FinishFireTypeActive") {
    if (controller != nullptr) controller->_EndShoot();
    return true;
  }
  return false;
}

void AnimatorHelper::endDance() {
  if (Character* hero = character_.get()) {
    if (CharacterControllerM* controller = hero->characterController.get()) controller->_DanceEnd();
    // A hero without a controller stops here as well; characterStat serves only models with no
    // hero.
    return;
  }
  if (const CharacterStat* stat = characterStat.get()) {
    if (GameObject* w = stat->weapon.get()) w->setActive(true);
  }
}

}  // namespace skirmish
