/*
 * Runs a hero who alternates between a gun and a melee wrench and can place a sentry. Fire chooses
 * the owner's attack by the selected weapon, while _Shoot and _EndShoot show the same attack on a
 * copy. StartRun arms the wrench zones that later swings open, and a weapon switch closes them
 * again. Ultimate runs the base step first and then placeSentry, whose result decides whether the
 * ultimate is handed back.
 */
#include "heroes/classes/engineer_controller.h"

#include <algorithm>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/classes/sentry.h"
#include "heroes/classes/sentry_health.h"
#include "heroes/damage.h"
#include "heroes/hero_messages.h"
#include "heroes/sentry_messages.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/realtime.h"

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
  return hero != nullptr ? hero->characterMovement.get() : nullptr;
}
}  // namespace

void EngineerController::configure(ConfigReader& config) {
  HeroController::configure(config);
  config.component("damageManager", damageManager);
  config.component("damageManagerFPS", damageManagerFPS);
  config.object("wrenchFPS", wrenchFPS);
  config.get("timeSwing", timeSwing);
  config.get("timeShot2", timeShot2);
  config.templ("bullet2", bullet2);
}

float EngineerController::now() const { return static_cast<float>(world().time().time); }

void EngineerController::awake() {
  HeroController::awake();
  wrench_.bind(damageManagerFPS, damageManager);
}

void EngineerController::StartRun() {
  Character* hero = character.get();
  if (hero == nullptr) return;
  wrench_.arm(*hero, statDamage(), !hero->isROBOT, true);
  wrench_.showThirdPerson(false);
  // A robot stops here with its weapon slot untouched; other Engineers start with the gun in hand
  // and the first-person wrench box hidden.
  if (hero->isROBOT) return;
  if (GameObject* box = wrenchFPS.get()) box->setActive(false);
  SwitchWeapon(kGun);
}

// --- the owner's shots

void EngineerController::Fire() {
  // Gun and wrench share one timer, so switching weapons does not shorten the wait left by the
  // last attack. A running reload holds back the gun alone.
  if (now() < timeNextShot) return;
  if (currentWeapon == kGun) {
    fireGun();
  } else {
    swingWrench();
  }
}

void EngineerController::fireGun() {
  Character* hero = character.get();
  if (isReloading || hero == nullptr) return;
  timeNextShot = now() + timeShot2;
  if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
  // The factor of 3 turns a hero damage of 10 into a shot of 30; _Shoot uses the same product, so
  // both shots carry equal damage.
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bullet2, *muzzle, statDamage() * kGunDamageFactor, muzzle);
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  useRound();
  playShotSound(kGun);
}

void EngineerController::swingWrench() {
  timeNextShot = now() + timeShot;
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  // With the default swing of 0.5 s the zone stays open for 0.4 s. A swing shorter than the margin
  // gives 0 instead of a negative time.
  wrench_.swing(*this, std::max(timeSwing - kSwingMargin, 0.0f));
  playShotSound(kWrench);
}

// --- every copy's shots

void EngineerController::_Shoot() {
  HeroController::_Shoot();
  if (currentWeapon == kGun) {
    if (GameObject* muzzle = copyMuzzle()) launchShot(bullet2, *muzzle, statDamage() * kGunDamageFactor, bodyFlash());
    return;
  }
  wrench_.showThirdPerson(true);
}

// Whatever weapon is selected by now: a switch may have come before the clip's end.
void EngineerController::_EndShoot() {
  HeroController::_EndShoot();
  wrench_.showThirdPerson(false);
}

void EngineerController::SwitchWeapon(int index) {
  wrench_.close(*this);
  HeroController::SwitchWeapon(index);
}

// --- the sentry

void EngineerController::Ultimate() {
  if (!canUltimate || dead() || !mine()) return;
  HeroController::Ultimate();
  if (!battleStarted()) {
    Fun();
    return;
  }
  // The cooldown started above keeps running (the HUD shows it); a miss only hands the
  // ultimate back, and the next use replaces that cooldown.
  if (!placeSentry()) canUltimate = true;
}

// Returns false only while no sentry exists yet, which lets Ultimate give the use back. Once one
// has been created the result is true even if its health component is absent, so the same use
// cannot place a second one.
bool EngineerController::placeSentry() {
  Character* hero = character.get();
  const CharacterMovement* movement = movementOf(hero);
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  RealtimeClient* net = world().system<RealtimeClient>();
  if (hero == nullptr || movement == nullptr || physics == nullptr || net == nullptr) return false;
  const Transform& body = hero->transform();
  // Starts 3 units ahead and 1 unit above the feet. The ray is 10 + 1 units long, so it still
  // reaches 10 units below foot level; ground hit at height 0 puts the sentry at 0.28.
  const Vec3 from = body.position() + body.forward() * kSentryAhead + kUp * kRayFromHeight;
  RaycastHit ground;
  if (!physics->raycast(from, -kUp, ground, kGroundSearch + kRayFromHeight, movement->groundMask)) return false;
  const Vec3 at(ground.point.x, ground.point.y + kSentryLift, ground.point.z);
  auto made = net->instantiate(kSentryResource, at, body.rotation());
  if (!made) {
    world().log().warn("sentry not placed: {}", made.error());
    return false;
  }
  GameObject& sentry = *made.value();
  turret = sentry.getComponentInChildren<Sentry>(true);
  SentryHealth* health = sentry.getComponent<SentryHealth>();
  if (health == nullptr) {
    world().log().error("'{}' has no SentryHealth", kSentryResource);
    return true;
  }
  health->SetupSentry(*hero);
  // The local sentry is set up directly above; the message carries the player's id, so a receiver
  // can tell whose sentry it is.
  if (SentryMessages* rpc = sentry.getComponent<SentryMessages>()) rpc->SendSetupSentry(hero->playerID);
  SwitchWeapon(kWrench);
  return true;
}

}  // namespace skirmish
