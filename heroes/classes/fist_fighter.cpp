/*
 * Manages the fist zones of a hero who also carries a gun. awake binds the two zones, StartRun
 * arms them, punch opens the first-person one for a set time, and a weapon switch or the end of an
 * attack closes them.
 */
#include "heroes/classes/fist_fighter.h"

#include "heroes/character.h"
#include "heroes/damage.h"
#include "platform/animation.h"

namespace skirmish {

void FistFighter::configure(ConfigReader& config) {
  HeroController::configure(config);
  config.get("timeShoot2", timeShoot2);
  config.object("fistDamageFPS", fistDamageFPS);
  config.object("fistDamageTPS", fistDamageTPS);
}

void FistFighter::awake() {
  HeroController::awake();
  const GameObject* fps = fistDamageFPS.get();
  const GameObject* tps = fistDamageTPS.get();
  fists_.bind(fps != nullptr ? fps->getComponent<Damage>() : nullptr,
              tps != nullptr ? tps->getComponent<Damage>() : nullptr);
}

void FistFighter::StartRun() {
  HeroController::StartRun();
  Character* hero = character.get();
  if (hero == nullptr) return;
  if (hero->isROBOT) {
    currentWeapon = kGun;
    return;
  }
  // The class's factor scales the hero's damage: with a factor of 6, a damage of 10 arms the fists
  // with 60.
  fists_.arm(*hero, statDamage() * fistFactor_, true);
  SwitchWeapon(kGun);
}

void FistFighter::SwitchWeapon(int index) {
  fists_.close(*this);
  HeroController::SwitchWeapon(index);
}

void FistFighter::_EndShoot() {
  HeroController::_EndShoot();
  fists_.showThirdPerson(false);
}

int FistFighter::randomPunch() { return world().random().range(0, punchVariants_); }

void FistFighter::punch() {
  if (Animator* a = currentAnimator()) {
    // Set before the trigger, so the animator already holds the chosen punch when the attack
    // starts.
    a->setInteger("Random", randomPunch());
    a->setTrigger("Fire");
  }
  fists_.swing(*this, kFistOpenSeconds);
}

}  // namespace skirmish
