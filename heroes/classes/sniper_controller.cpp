#include "heroes/classes/sniper_controller.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/projectiles/bullet_controller.h"
#include "match/gui_controller.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace skirmish {

namespace {
float statDamage(const Character& hero) { return hero.characterStat ? hero.characterStat->damage : 0.0f; }
}  // namespace

void SniperController::Fire() {
  const float now = static_cast<float>(world().time().time);
  Character* hero = character.get();
  if (hero == nullptr || now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroRPC_Functions* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bulletPrefap, *muzzle, statDamage(*hero));
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  if (static_cast<std::size_t>(currentWeapon) < shootSound.size() && hero->audioSource) {
    if (const std::string& clip = shootSound[static_cast<std::size_t>(currentWeapon)]; !clip.empty()) {
      hero->audioSource->playOneShot(clip);
    }
  }
  GUIController* gui = localPlayer() ? hero->gUIController.get() : nullptr;
  if (gui == nullptr || !gui->scoping) return;
  gui->ForceEndScope();
  stopRoutine(scopeBack_);
  scopeBack_ = startRoutine(ScopeBack());
}

Routine SniperController::ScopeBack() {
  co_await Seconds(kScopeBackShare * timeShot);
  const Character* hero = character.get();
  GUIController* gui = hero != nullptr ? hero->gUIController.get() : nullptr;
  if (gui != nullptr && gui->scoping) gui->ForceScope();
}

void SniperController::_Shoot() {
  CharacterControllerM::_Shoot();
  GameObject* muzzle = shootPoints.empty() ? nullptr : shootPoints.front().get();
  if (muzzle == nullptr || !character) return;
  GameObject* shot = launchShot(bulletPrefap, *muzzle, statDamage(*character));
  if (BulletController* flight = shot != nullptr ? shot->getComponent<BulletController>() : nullptr) {
    flight->SpawnMuzzle(*muzzle);
  }
}

void SniperController::Ultimate() {
  if (!canUltimate) return;
  CharacterControllerM::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
