#include "heroes/animation_event_relay.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"

namespace skirmish {

void AnimationEventRelay::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("characterStat", characterStat);
}

void AnimationEventRelay::start() { character_ = gameObject().getComponentInParent<Character>(true); }

bool AnimationEventRelay::invokeMethod(std::string_view method) {
  Character* hero = character_.get();
  HeroController* controller = hero != nullptr ? hero->characterController.get() : nullptr;
  // Only the relay's own event: `_DanceEnd` at the same moment is the showcase model's.
  if (method == "EndDance") {
    endDance();
    return true;
  }
  // A bot's owner fires through the hero's firing loop, by a player's rate, clip and
  // reload; its body's clip only shows the attack.
  const bool firesByLoop = hero != nullptr && hero->isBot && hero->isMine();
  if (method == "Fire") {
    // A projectile shot: the owner's copy makes it and tells the others.
    if (controller != nullptr && hero->isMine() && !firesByLoop) controller->Shoot();
    return true;
  }
  if (method == "FireTypeActive") {
    if (controller != nullptr && !firesByLoop) controller->Shoot();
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

void AnimationEventRelay::endDance() {
  if (Character* hero = character_.get()) {
    if (HeroController* controller = hero->characterController.get()) controller->_DanceEnd();
    return;
  }
  if (const CharacterStat* stat = characterStat.get()) {
    if (GameObject* w = stat->weapon.get()) w->setActive(true);
  }
}

}  // namespace skirmish
