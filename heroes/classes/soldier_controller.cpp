#include "heroes/classes/soldier_controller.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/projectiles/bullet_controller.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace skirmish {

void SoldierController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroRPC_Functions* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launch(*muzzle, muzzle);
  --bulletInClip;
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  if (static_cast<std::size_t>(currentWeapon) < shootSound.size() && !shootSound[currentWeapon].empty() &&
      character->audioSource) {
    character->audioSource->playOneShot(shootSound[currentWeapon]);
  }
  if (bulletInClip <= 0) Reload();
}

void SoldierController::_Shoot() {
  CharacterControllerM::_Shoot();
  if (shootPoints.empty() || !shootPoints.front()) return;
  const std::size_t flash = nextShootPoint >= 0 ? static_cast<std::size_t>(nextShootPoint) % shootPoints.size() : 0;
  launch(*shootPoints.front(), shootPoints[flash].get());
}

void SoldierController::launch(GameObject& muzzle, GameObject* flashAt) {
  GameObject* shot = world().instantiate(bulletPrefap, muzzle.transform().position(), muzzle.transform().rotation());
  BulletController* flight = shot != nullptr ? shot->getComponent<BulletController>() : nullptr;
  Damage* record = flight != nullptr ? flight->damageManager.get() : nullptr;
  if (record == nullptr) return;
  record->SetAttacker(*character);
  record->damage = character->characterStat ? character->characterStat->damage : damage;
  if (flashAt != nullptr) flight->SpawnMuzzle(*flashAt);
}

void SoldierController::Ultimate() {
  if (!canUltimate) return;
  CharacterControllerM::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
