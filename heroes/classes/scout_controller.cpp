#include "heroes/classes/scout_controller.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/projectiles/bullet_controller.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace skirmish {

namespace {
constexpr int kGun = 0;
constexpr int kFists = 1;
constexpr int kPunchVariants = 2;  // "Random" 0..1

// Only a zone that names its attacker may open: a robot's fists are never armed.
void showZone(const Ref<Damage>& zone, bool on) {
  Damage* d = zone.get();
  if (d == nullptr || (on && !d->character)) return;
  d->gameObject().setActive(on);
}
}  // namespace

void ScoutController::configure(ConfigReader& config) {
  CharacterControllerM::configure(config);
  config.get("timeShoot2", timeShoot2);
  config.object("fistDamageFPS", fistDamageFPS);
  config.object("fistDamageTPS", fistDamageTPS);
}

void ScoutController::awake() {
  CharacterControllerM::awake();
  if (GameObject* o = fistDamageFPS.get()) fistFPS = o->getComponent<Damage>();
  if (GameObject* o = fistDamageTPS.get()) fistTPS = o->getComponent<Damage>();
}

void ScoutController::StartRun() {
  CharacterControllerM::StartRun();
  Character* hero = character.get();
  if (hero == nullptr) return;
  if (hero->isROBOT) {
    currentWeapon = kGun;
    return;
  }
  const float punchDamage = hero->characterStat ? hero->characterStat->damage * kFistFactor : 0.0f;
  for (Damage* fist : {fistTPS.get(), fistFPS.get()}) {
    if (fist == nullptr) continue;
    fist->SetAttacker(*hero);
    fist->damage = punchDamage;
  }
  SwitchWeapon(kGun);
}

void ScoutController::Fire() {
  const float now = static_cast<float>(world().time().time);
  // Reloading blocks the fists too.
  if (now < timeNextShot || isReloading) return;
  if (currentWeapon == kFists) {
    timeNextShot = now + timeShoot2;
    punch();
  } else {
    timeNextShot = now + timeShot;
    shootGun();
  }
  if (static_cast<std::size_t>(currentWeapon) < shootSound.size() && !shootSound[currentWeapon].empty() &&
      character->audioSource) {
    character->audioSource->playOneShot(shootSound[currentWeapon]);
  }
}

void ScoutController::punch() {
  if (Animator* a = currentAnimator()) {
    a->setInteger("Random", world().random().range(0, kPunchVariants));
    a->setTrigger("Fire");
  }
  showZone(fistFPS, true);
  // The zone stays open a while after the latest punch.
  stopRoutine(fistTimer_);
  fistTimer_ = startRoutine(CloseFistFPS());
}

Routine ScoutController::CloseFistFPS() {
  co_await Seconds(kFistOpenSeconds);
  showZone(fistFPS, false);
}

void ScoutController::shootGun() {
  if (HeroRPC_Functions* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launch(*muzzle, false);
  --bulletInClip;
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  if (bulletInClip <= 0) Reload();
}

void ScoutController::launch(GameObject& muzzle, bool flash) {
  GameObject* shot = world().instantiate(bulletPrefap, muzzle.transform().position(), muzzle.transform().rotation());
  BulletController* flight = shot != nullptr ? shot->getComponent<BulletController>() : nullptr;
  Damage* record = flight != nullptr ? flight->damageManager.get() : nullptr;
  if (record == nullptr) return;
  record->SetAttacker(*character);
  record->damage = character->characterStat ? character->characterStat->damage : damage;
  if (flash) flight->SpawnMuzzle(muzzle);
}

void ScoutController::_Shoot() {
  CharacterControllerM::_Shoot();
  if (currentWeapon == kFists) {
    showZone(fistTPS, true);
    return;
  }
  if (!shootPoints.empty() && shootPoints.front()) launch(*shootPoints.front(), true);
}

void ScoutController::_EndShoot() {
  CharacterControllerM::_EndShoot();
  if (currentWeapon == kFists) showZone(fistTPS, false);
}

void ScoutController::Ultimate() {
  if (!canUltimate) return;
  CharacterControllerM::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
