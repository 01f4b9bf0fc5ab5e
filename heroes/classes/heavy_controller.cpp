#include "heroes/classes/heavy_controller.h"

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
constexpr int kPunchVariants = 3;  // "Random" 0..2

// Only a zone that names its attacker may open: a robot's fists are never armed.
void showZone(const Ref<Damage>& zone, bool on) {
  Damage* d = zone.get();
  if (d == nullptr || (on && !d->character)) return;
  d->gameObject().setActive(on);
}
}  // namespace

void HeavyController::configure(ConfigReader& config) {
  CharacterControllerM::configure(config);
  config.objects("shotPointsFPS", shotPointsFPS);
  config.get("spin", spin);
  config.get("end", end);
  config.get("timeShoot2", timeShoot2);
  config.object("fistDamageFPS", fistDamageFPS);
  config.object("fistDamageTPS", fistDamageTPS);
}

void HeavyController::awake() {
  CharacterControllerM::awake();
  if (GameObject* o = fistDamageFPS.get()) fistFPS = o->getComponent<Damage>();
  if (GameObject* o = fistDamageTPS.get()) fistTPS = o->getComponent<Damage>();
}

void HeavyController::StartRun() {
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

void HeavyController::UITouchFireDown() {
  if (dead()) return;
  CharacterControllerM::UITouchFireDown();
  if (currentWeapon != kGun) return;
  spinning_ = true;
  if (Animator* a = currentAnimator()) a->setBool("Fire", true);
  if (AudioSource* source = character->audioSource.get(); source != nullptr && !spin.empty()) source->playOneShot(spin);
}

void HeavyController::UITouchFireUp() {
  CharacterControllerM::UITouchFireUp();
  if (currentWeapon == kGun) endSpin();
}

void HeavyController::endSpin() {
  spinning_ = false;
  if (Animator* a = currentAnimator()) a->setBool("Fire", false);
  AudioSource* source = character ? character->audioSource.get() : nullptr;
  if (source == nullptr) return;
  source->stop();
  if (!end.empty()) source->playOneShot(end);
}

void HeavyController::SwitchWeapon(int index) {
  // Before the switch: the flag belongs to the gun's arms.
  if (spinning_ && index != kGun) endSpin();
  CharacterControllerM::SwitchWeapon(index);
}

void HeavyController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || dead()) return;
  if (currentWeapon == kFists) {
    timeNextShot = now + timeShoot2;
    punch();
    return;
  }
  timeNextShot = now + timeShot;
  GameObject* muzzle = nextMuzzle(shotPointsFPS);
  if (muzzle == nullptr) return;
  launch(*muzzle);
  if (HeroRPC_Functions* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
}

void HeavyController::punch() {
  if (Animator* a = currentAnimator()) {
    a->setInteger("Random", world().random().range(0, kPunchVariants));
    a->setTrigger("Fire");
  }
  showZone(fistFPS, true);
  if (shootSound.size() > kFists && !shootSound[kFists].empty() && character->audioSource) {
    character->audioSource->playOneShot(shootSound[kFists]);
  }
  // The zone stays open a while after the latest punch.
  stopRoutine(fistTimer_);
  fistTimer_ = startRoutine(CloseFistFPS());
}

Routine HeavyController::CloseFistFPS() {
  co_await Seconds(kFistOpenSeconds);
  showZone(fistFPS, false);
}

GameObject* HeavyController::nextMuzzle(const std::vector<Ref<GameObject>>& muzzles) {
  if (muzzles.empty()) return nullptr;
  const int count = static_cast<int>(muzzles.size());
  const int index = nextShootPoint >= 0 ? nextShootPoint % count : 0;
  nextShootPoint = (index + 1) % count;
  return muzzles[static_cast<std::size_t>(index)].get();
}

void HeavyController::launch(GameObject& muzzle) {
  GameObject* shot = world().instantiate(bulletPrefap, muzzle.transform().position(), muzzle.transform().rotation());
  const BulletController* flight = shot != nullptr ? shot->getComponent<BulletController>() : nullptr;
  Damage* record = flight != nullptr ? flight->damageManager.get() : nullptr;
  if (record == nullptr) return;
  record->SetAttacker(*character);
  record->damage = damage;
  bulletDamage = record;
}

void HeavyController::_Shoot() {
  CharacterControllerM::_Shoot();
  if (currentWeapon == kFists) {
    if (Animator* a = tpsAnimator()) a->setInteger("Random", world().random().range(0, kPunchVariants));
    showZone(fistTPS, true);
    return;
  }
  if (GameObject* muzzle = nextMuzzle(shootPoints)) launch(*muzzle);
}

void HeavyController::_EndShoot() {
  CharacterControllerM::_EndShoot();
  if (currentWeapon == kFists) showZone(fistTPS, false);
}

void HeavyController::Ultimate() {
  if (!canUltimate) return;
  CharacterControllerM::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
