/*
 * Runs the Pyro's flames as damage zones that are switched on and off instead of launching shots.
 * `StartRun` arms the zones with an attacker and a damage; after that the trigger methods drive
 * the owner's flame in view, while `_Shoot` and `_EndShoot` drive the body's flame. `update` tilts
 * the body's flame from the rest position that `awake` stored.
 */
#include "heroes/classes/pyro_controller.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/hero_messages.h"
#include "platform/audio.h"

namespace skirmish {

namespace {
void arm(Damage* zone, Character& hero, float amount) {
  if (zone == nullptr) return;
  zone->SetAttacker(hero);
  zone->damage = amount;
}

void show(Damage* zone, bool on) {
  if (zone != nullptr) zone->gameObject().setActive(on);
}
}  // namespace

void PyroController::configure(ConfigReader& config) {
  HeroController::configure(config);
  config.component("bulletFPS", bulletFPS);
  config.component("bulletTPS", bulletTPS);
}

void PyroController::awake() {
  HeroController::awake();
  movement_ = gameObject().getComponent<CharacterMovement>();
  // Taken once, before `update` moves the flame: each tilt starts from this rest place, so the
  // offsets do not add up from frame to frame.
  if (const Damage* flame = bulletTPS.get()) flameRest_ = flame->transform().localPosition();
}

void PyroController::update() {
  Damage* flame = bulletTPS.get();
  const CharacterMovement* movement = movement_.get();
  if (flame == nullptr || movement == nullptr || !flame->gameObject().activeSelf()) return;
  const Quat tilt = glm::angleAxis(glm::radians(movement->aimPitch()), Vec3(1.0f, 0.0f, 0.0f));
  const Vec3 nozzle(flameRest_.x, flameRest_.y, 0.0f);
  // Only the forward distance swings about the nozzle. With a rest z of 2 and a pitch of 30
  // degrees, the flame sits 1 below the nozzle and about 1.73 ahead of it.
  flame->transform().setLocalPosition(nozzle + tilt * Vec3(0.0f, 0.0f, flameRest_.z));
  flame->transform().setLocalRotation(tilt);
}

void PyroController::StartRun() {
  HeroController::StartRun();
  Character* hero = character.get();
  if (hero == nullptr) return;
  // A stat damage of 30 gives 2 per step; a hero without stats gets a flame that deals 0.
  const float perStep = hero->characterStat ? hero->characterStat->damage / kDamageDivisor : 0.0f;
  arm(bulletTPS.get(), *hero, perStep);
  if (!hero->isROBOT) arm(bulletFPS.get(), *hero, perStep);
}

void PyroController::UITouchFireDown() {
  if (dead()) return;
  HeroController::UITouchFireDown();
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (AudioSource* source = character->audioSource.get()) source->play();
  show(flameInView(), true);
}

// The flame of the view in use: a hero in third person (a bot) burns with its body's.
Damage* PyroController::flameInView() const {
  const Character* hero = character.get();
  return hero != nullptr && !hero->FPSMode ? bulletTPS.get() : bulletFPS.get();
}

// Both: a death switches the view before the trigger is let go.
void PyroController::UITouchFireUp() {
  // There is no check for death here, so letting go of the trigger after dying still shuts the
  // flames and stops the sound.
  HeroController::UITouchFireUp();
  show(bulletFPS.get(), false);
  show(bulletTPS.get(), false);
  if (AudioSource* source = character ? character->audioSource.get() : nullptr) source->stop();
}

void PyroController::_Shoot() {
  HeroController::_Shoot();
  show(bulletTPS.get(), true);
}

// Not the base: the flame closes on every copy, bot or not.
void PyroController::_EndShoot() { show(bulletTPS.get(), false); }

void PyroController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
