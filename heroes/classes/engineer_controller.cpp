#include "heroes/classes/engineer_controller.h"

#include <algorithm>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/classes/engineer_turret_controller.h"
#include "heroes/classes/turret_health_controller.h"
#include "heroes/damage.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/projectiles/bullet_controller.h"
#include "heroes/turret_rpc_functions.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

namespace {
constexpr int kWrench = 0;
constexpr int kGun = 1;
// The ray leaves from the middle of the body: from the feet it would start on the
// floor's own surface and miss it.
constexpr float kRayFromHeight = 1.0f;
// The wrench box closes a little before the swing ends.
constexpr float kSwingMargin = 0.1f;

CharacterMovement* movementOf(const Character* hero) {
  return hero != nullptr ? hero->gameObject().getComponent<CharacterMovement>() : nullptr;
}
}  // namespace

void EngineerController::configure(ConfigReader& config) {
  CharacterControllerM::configure(config);
  config.component("damageManager", damageManager);
  config.component("damageManagerFPS", damageManagerFPS);
  config.object("wrenchFPS", wrenchFPS);
  config.get("timeSwing", timeSwing);
  config.get("timeShot2", timeShot2);
  config.templ("bullet2", bullet2);
}

float EngineerController::now() const { return static_cast<float>(world().time().time); }

void EngineerController::armWrench(Damage* zone) {
  Character* hero = character.get();
  if (zone == nullptr || hero == nullptr) return;
  zone->SetAttacker(*hero);
  zone->damage = hero->characterStat ? hero->characterStat->damage : damage;
  zone->canFix = true;
}

void EngineerController::StartRun() {
  const Character* hero = character.get();
  if (hero == nullptr) return;
  armWrench(damageManager.get());
  showWrenchZone(false);
  if (hero->isROBOT) return;
  armWrench(damageManagerFPS.get());
  if (GameObject* box = wrenchFPS.get()) box->setActive(false);
  SwitchWeapon(kGun);
}

// --- the owner's shots

void EngineerController::Fire() {
  if (now() < timeNextShot) return;
  if (currentWeapon == kGun) {
    fireGun();
  } else {
    swingWrench();
  }
}

void EngineerController::fireGun() {
  if (isReloading) return;
  Character* hero = character.get();
  GameObject* muzzle = shotPointFPS.get();
  if (hero == nullptr) return;
  timeNextShot = now() + timeShot2;
  if (HeroRPC_Functions* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
  if (muzzle != nullptr) spawnShot(*muzzle);
  --bulletInClip;
  if (CharacterMovement* movement = movementOf(hero)) {
    if (Animator* a = movement->animator.get()) a->setTrigger("Fire");
  }
  if (bulletInClip <= 0) Reload();
  if (shootSound.size() > kGun && hero->audioSource) hero->audioSource->playOneShot(shootSound[kGun]);
}

void EngineerController::swingWrench() {
  Character* hero = character.get();
  if (hero == nullptr) return;
  timeNextShot = now() + timeShot;
  if (CharacterMovement* movement = movementOf(hero)) {
    if (Animator* a = movement->animator.get()) a->setTrigger("Fire");
  }
  if (GameObject* box = wrenchFPS.get()) {
    box->setActive(true);
    stopRoutine(wrenchTimer_);
    wrenchTimer_ = startRoutine(CloseWrench());
  }
  if (!shootSound.empty() && hero->audioSource) hero->audioSource->playOneShot(shootSound[kWrench]);
}

Routine EngineerController::CloseWrench() {
  co_await Seconds(std::max(timeSwing - kSwingMargin, 0.0f));
  if (GameObject* box = wrenchFPS.get()) box->setActive(false);
}

void EngineerController::spawnShot(GameObject& muzzle) {
  Character* hero = character.get();
  if (hero == nullptr || bullet2.empty()) return;
  const Vec3 from = muzzle.transform().position();
  Vec3 aim = muzzle.transform().forward();
  if (const CharacterMovement* movement = movementOf(hero)) {
    if (const GameObject* t = movement->targetLook.get()) {
      const Vec3 towards = t->transform().position() - from;
      if (glm::length(towards) > 1e-3f) aim = glm::normalize(towards);
    }
  }
  GameObject* shot = world().instantiate(bullet2, from, lookRotation(aim));
  if (shot == nullptr) return;
  BulletController* flight = shot->getComponent<BulletController>();
  Damage* record = flight != nullptr ? flight->damageManager.get() : shot->getComponentInChildren<Damage>(true);
  if (record != nullptr) {
    record->SetAttacker(*hero);
    record->damage = (hero->characterStat ? hero->characterStat->damage : damage) * kGunDamageFactor;
  }
  if (flight != nullptr) flight->SpawnMuzzle(muzzle);
}

// --- every copy's shots

void EngineerController::_Shoot() {
  CharacterControllerM::_Shoot();
  if (currentWeapon == kGun) {
    if (!shootPoints.empty()) {
      if (GameObject* muzzle = shootPoints.front().get()) spawnShot(*muzzle);
    }
    return;
  }
  showWrenchZone(true);
}

void EngineerController::_EndShoot() {
  CharacterControllerM::_EndShoot();
  if (currentWeapon == kWrench) showWrenchZone(false);
}

void EngineerController::showWrenchZone(bool on) {
  if (Damage* zone = damageManager.get()) zone->gameObject().setActive(on);
}

// --- the sentry

void EngineerController::Ultimate() {
  if (!canUltimate || dead() || !mine()) return;
  CharacterControllerM::Ultimate();
  if (!battleStarted()) {
    Fun();
    return;
  }
  // The cooldown started above keeps running (the HUD shows it); a miss only hands the
  // ultimate back, and the next use replaces that cooldown.
  if (!placeSentry()) canUltimate = true;
}

bool EngineerController::placeSentry() {
  Character* hero = character.get();
  const CharacterMovement* movement = movementOf(hero);
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  RealtimeClient* net = world().system<RealtimeClient>();
  if (hero == nullptr || movement == nullptr || physics == nullptr || net == nullptr) return false;
  const Transform& body = hero->transform();
  const Vec3 from = body.position() + body.forward() * kSentryAhead + kUp * kRayFromHeight;
  RaycastHit ground;
  if (!physics->raycast(from, -kUp, ground, kGroundSearch, movement->groundMask)) return false;
  const Vec3 at(ground.point.x, ground.point.y + kSentryLift, ground.point.z);
  auto made = net->instantiate(kSentryResource, at, body.rotation());
  if (!made) {
    world().log().warn("sentry not placed: {}", made.error());
    return false;
  }
  GameObject& sentry = *made.value();
  turret = sentry.getComponentInChildren<EngineerTurretController>(true);
  TurretHealthController* health = sentry.getComponent<TurretHealthController>();
  if (health == nullptr) {
    world().log().error("'{}' has no TurretHealthController", kSentryResource);
    return true;
  }
  health->SetupSentry(*hero);
  if (TurretRPC_Functions* rpc = sentry.getComponent<TurretRPC_Functions>()) rpc->SendSetupSentry(hero->playerID);
  SwitchWeapon(kWrench);
  return true;
}

}  // namespace skirmish
