/*
 * Fires the Scout's gun or fists when the shot timer allows it, and shows the same attack on the
 * copies through `_Shoot`. `Fire` does the owner's side: it sets the next shot time, then punches
 * or calls `shootGun`.
 */
#include "heroes/classes/scout_controller.h"

#include "heroes/character.h"
#include "heroes/hero_messages.h"
#include "platform/animation.h"

namespace skirmish {

void ScoutController::Fire() {
  const float now = static_cast<float>(world().time().time);
  // Reloading blocks the fists too.
  if (now < timeNextShot || isReloading) return;
  // Both weapons write the same `timeNextShot`, each with its own delay: a punch at 10.0 with a
  // `timeShoot2` of 0.5 holds back the next attack until 10.5.
  if (currentWeapon == kFists) {
    timeNextShot = now + timeShoot2;
    punch();
  } else {
    timeNextShot = now + timeShot;
    shootGun();
  }
  playShotSound(currentWeapon);
}

void ScoutController::shootGun() {
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bulletPrefap, *muzzle, statDamage());
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  useRound();
}

void ScoutController::_Shoot() {
  HeroController::_Shoot();
  // Fists launch nothing, so this returns before the projectile is made.
  if (currentWeapon == kFists) {
    fists_.showThirdPerson(true);
    return;
  }
  if (GameObject* muzzle = copyMuzzle()) launchShot(bulletPrefap, *muzzle, statDamage(), bodyFlash());
}

void ScoutController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
