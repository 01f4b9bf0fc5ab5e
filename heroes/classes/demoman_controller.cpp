#include "heroes/classes/demoman_controller.h"

#include "heroes/character.h"
#include "heroes/hero_messages.h"
#include "heroes/projectiles/grenade.h"
#include "platform/animation.h"

namespace skirmish {

void DemomanController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) throwNade(*muzzle);
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  playShotSound(currentWeapon);
  useRound();
}

void DemomanController::_Shoot() {
  HeroController::_Shoot();
  if (shootPoints.empty()) return;
  const std::size_t at = nextShootPoint >= 0 ? static_cast<std::size_t>(nextShootPoint) % shootPoints.size() : 0;
  GameObject* muzzle = shootsFromFirstPerson() && shotPointFPS ? shotPointFPS.get() : shootPoints[at].get();
  if (muzzle != nullptr) throwNade(*muzzle);
}

void DemomanController::throwNade(GameObject& muzzle) {
  GameObject* nade = world().instantiate(bulletPrefap, muzzle.transform().position(), muzzle.transform().rotation());
  Grenade* armed = nade != nullptr ? nade->getComponent<Grenade>() : nullptr;
  if (armed != nullptr) armed->SetupNade(*character, damage);
}

void DemomanController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
