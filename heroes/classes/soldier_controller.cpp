/*
 * Fires the Soldier's clip-fed shots: Fire() handles the local shot, its message and the spent
 * round, while _Shoot() launches the copy's shot.
 */
#include "heroes/classes/soldier_controller.h"

#include "heroes/character.h"
#include "heroes/hero_messages.h"
#include "platform/animation.h"

namespace skirmish {

void SoldierController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bulletPrefap, *muzzle, statDamage(), muzzle);
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  playShotSound(currentWeapon);
  useRound();
}

void SoldierController::_Shoot() {
  HeroController::_Shoot();
  GameObject* muzzle = copyMuzzle();
  // The list must not be empty, since its size is the divisor below.
  if (muzzle == nullptr || shootPoints.empty()) return;
  // The index wraps round the list: with 3 points, 4 gives point 1. A negative index falls back to
  // the first point.
  const std::size_t flash = nextShootPoint >= 0 ? static_cast<std::size_t>(nextShootPoint) % shootPoints.size() : 0;
  launchShot(bulletPrefap, *muzzle, statDamage(), shootPoints[flash].get());
}

void SoldierController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
