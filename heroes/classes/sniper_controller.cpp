/*
 * Fires the Sniper's shots and handles the scope around them. Fire() sends the shot message,
 * launches the local bullet and, if the scope is open, closes its view and starts ScopeBack();
 * _Shoot() launches the shot from the copy's muzzle.
 */
#include "heroes/classes/sniper_controller.h"

#include "heroes/character.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "platform/animation.h"

namespace skirmish {

void SniperController::Fire() {
  const float now = static_cast<float>(world().time().time);
  Character* hero = character.get();
  if (hero == nullptr || now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bulletPrefap, *muzzle, statDamage());
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  playShotSound(currentWeapon);
  HudHooks* gui = localPlayer() ? hero->gUIController.get() : nullptr;
  if (gui == nullptr || !gui->scopeOpen()) return;
  gui->ForceEndScope();
  // A wait left from an earlier shot is stopped, so it cannot reopen the view too soon after this
  // one.
  stopRoutine(scopeBack_);
  scopeBack_ = startRoutine(ScopeBack());
}

Routine SniperController::ScopeBack() {
  // With a timeShot of 1.5 s the view returns after 0.9 s, before the next shot is allowed.
  co_await Seconds(kScopeBackShare * timeShot);
  const Character* hero = character.get();
  HudHooks* gui = hero != nullptr ? hero->gUIController.get() : nullptr;
  if (gui != nullptr && gui->scopeOpen()) gui->ForceScope();
}

void SniperController::_Shoot() {
  HeroController::_Shoot();
  GameObject* muzzle = copyMuzzle();
  if (muzzle == nullptr || !character) return;
  launchShot(bulletPrefap, *muzzle, statDamage(), bodyFlash());
}

void SniperController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  // Before the battle the ultimate also plays Fun().
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
