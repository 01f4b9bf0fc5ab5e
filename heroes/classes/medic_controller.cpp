/*
 * Runs a hero with a gun and a healing beam that locks onto a teammate. On the owner, pressing
 * fire switches the beam on, each Fire checks the target, heals it and sends its id and health,
 * and release switches the beam off. On a copy, SetMedicgunTPSState starts or stops a routine that
 * redraws the beam every frame, and SetTargetMedicgun tells it whom to follow. Both sides share
 * target and targetHealth, which are set and cleared together.
 */
#include "heroes/classes/medic_controller.h"

#include <algorithm>
#include <cmath>

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "heroes/projectiles/projectile.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render.h"

namespace skirmish {

namespace {
constexpr float kZoneDivisor = 15.0f;

}  // namespace

void MedicController::configure(ConfigReader& config) {
  HeroController::configure(config);
  config.component("bulletFPS", bulletFPS);
  config.templ("bullet2", bullet2);
  config.get("medicGunRed", medicGunRed);
  config.get("medicGunBlue", medicGunBlue);
  std::vector<Ref<BeamEffect>> beams;
  config.components("medigunLineRender", beams);
  if (beams.size() > medigunLineRender.size()) config.fail("medigunLineRender", "at most two beams");
  // The bound on both sizes keeps a list that is too long from writing past the fixed array.
  for (std::size_t i = 0; i < beams.size() && i < medigunLineRender.size(); ++i) medigunLineRender[i] = beams[i];
}

void MedicController::StartRun() {
  HeroController::StartRun();
  Character* hero = character.get();
  if (hero == nullptr) return;
  if (Damage* zone = bulletFPS.get()) {
    zone->SetAttacker(*hero);
    // The zone deals a fifteenth of the hero's damage: 10 becomes about 0.67.
    zone->damage = statDamage() / kZoneDivisor;
  }
  if (hero->isROBOT) return;
  SwitchWeapon(kGun);
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
  const std::vector<std::string>& set = hero->team == kTeamBlue ? medicGunBlue : medicGunRed;
  // The first-person beam is coloured for the local player alone, the third-person one on each
  // client, both by the hero's team.
  if (BeamEffect* fps = medigunLineRender[kFirstPerson].get(); fps != nullptr && localPlayer()) fps->setMaterials(set);
  if (BeamEffect* tps = medigunLineRender[kThirdPerson].get()) tps->setMaterials(set);
}

// --- the beam's target

bool MedicController::qualifies(const Character& other, float range) const {
  // Decides whether the beam may hold this hero: a living teammate other than the Medic, nearer
  // than `range` and within kConeDegrees of his forward direction. The caller passes the range, so
  // locking on and holding on can use different limits.
  const Character* self = character.get();
  if (self == nullptr || &other == self || other.death || other.team != self->team) return false;
  const HealthController* health = other.healthController.get();
  if (health == nullptr || health->death) return false;
  // Impostor mode: the living do not see ghosts, so they cannot beam one.
  const HealthController* own = self->healthController.get();
  if (health->isGhost && (own == nullptr || !own->isGhost)) return false;
  const Vec3 to = other.transform().position() - self->transform().position();
  const float distance = glm::length(to);
  if (distance >= range) return false;
  // Two heroes on the same spot have no direction between them; accepting here avoids dividing by
  // a distance of zero.
  if (distance < 1e-4f) return true;
  // Rounding can push the cosine slightly past 1, for which acos gives NaN, and the comparison
  // would then reject a hero straight ahead.
  const float cosine = std::clamp(glm::dot(self->transform().forward(), to / distance), -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine)) <= kConeDegrees;
}

// Takes the first roster entry that qualifies, not the nearest. The old target is dropped first,
// so a search that finds nobody leaves none.
void MedicController::GetTarget() {
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
  const RosterHooks* roster = RosterHooks::of(world());
  if (roster == nullptr) return;
  for (const RosterEntry& entry : roster->characters()) {
    Character* other = entry.character();
    if (other == nullptr || !qualifies(*other, kLockRange)) continue;
    target = other;
    targetHealth = other->healthController;
    return;
  }
}

// True only for a target that was already locked and still qualifies at kKeepRange. A lock made
// during this call returns false, so healing begins with the next Fire; a lost target is cleared
// now and searched for on the call after.
bool MedicController::CheckTarget() {
  const Character* locked = target.get();
  if (locked == nullptr) {
    GetTarget();
    return false;
  }
  if (qualifies(*locked, kKeepRange)) return true;
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
  return false;
}

Vec3 MedicController::freeEnd(const BeamEffect* beam) const {
  const Transform& from = beam != nullptr ? beam->transform() : transform();
  return from.position() + from.forward() * kFreeReach;
}

// Ends above the locked hero, or straight ahead of the beam when there is no living target, so the
// beam has an end point either way.
Vec3 MedicController::beamEnd(const BeamEffect* beam) const {
  const Character* locked = target.get();
  if (locked == nullptr || locked->death) return freeEnd(beam);
  return locked->transform().position() + kUp * kAboveTarget;
}

// --- the owner's fire

void MedicController::UITouchFireDown() {
  if (dead()) return;
  HeroController::UITouchFireDown();
  if (Animator* a = currentAnimator()) a->setBool("Fire", true);
  if (currentWeapon == kBeam) switchBeamOn();
}

void MedicController::switchBeamOn() {
  beaming_ = true;
  // The search comes before the beam is drawn, so its first frame already points at the target.
  GetTarget();
  if (BeamEffect* beam = medigunLineRender[kFirstPerson].get()) {
    beam->switchOn();
    beam->setEndPoint(beamEnd(beam));
    beam->redraw();
  }
  if (HeroMessages* rpc = character->heroRPC_Functions.get(); rpc != nullptr && mine()) rpc->SendSetMedicgunState(true);
  playShotSound(kBeam);
}

void MedicController::switchBeamOff() {
  // Only a beam that was on sends the message, so a second call, such as a release after a switch,
  // does not repeat it. The flag must be cleared after this test.
  if (beaming_) {
    if (HeroMessages* rpc = character ? character->heroRPC_Functions.get() : nullptr; rpc != nullptr && mine()) {
      rpc->SendSetMedicgunState(false);
    }
  }
  beaming_ = false;
  if (BeamEffect* beam = medigunLineRender[kFirstPerson].get(); beam != nullptr && beam->showing()) beam->fadeOut();
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
}

void MedicController::UITouchFireUp() {
  HeroController::UITouchFireUp();
  // The release cleans up whatever the weapon is: the zone, the sound and the fire animation stop
  // in any case, and the beam is switched off only if it is selected.
  if (Damage* zone = bulletFPS.get()) zone->gameObject().setActive(false);
  if (AudioSource* source = character ? character->audioSource.get() : nullptr) source->stop();
  if (Animator* a = currentAnimator()) a->setBool("Fire", false);
  // The weapon's arms too: a death has switched the view to the body before the loop lets go.
  if (currentWeapon >= 0 && static_cast<std::size_t>(currentWeapon) < FPSAnimators.size()) {
    if (Animator* arms = FPSAnimators[static_cast<std::size_t>(currentWeapon)].get()) arms->setBool("Fire", false);
  }
  if (currentWeapon == kBeam) switchBeamOff();
}

void MedicController::Fire() {
  // Fire still held at death is turned into a release, which also ends the loop's animation and
  // sound.
  if (dead()) {
    UITouchFireUp();
    return;
  }
  if (currentWeapon == kGun) {
    fireGun(static_cast<float>(world().time().time));
  } else {
    fireBeam();
  }
}

void MedicController::fireGun(float now) {
  if (now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) launchShot(bullet2, *muzzle, statDamage() * kGunFactor);
  useRound();
  playShotSound(kGun);
}

void MedicController::fireBeam() {
  BeamEffect* beam = medigunLineRender[kFirstPerson].get();
  HeroMessages* rpc = character->heroRPC_Functions.get();
  if (CheckTarget()) {
    Character* healed = target.get();
    if (HealthController* health = targetHealth.get()) {
      health->MedicUpHealth();
      // Sends the health after this step of healing, so the copies receive the result and not the
      // amount.
      if (rpc != nullptr) rpc->SendtargetMedicgun(healed->playerID, health->currentHealth);
    }
  } else if (rpc != nullptr) {
    // An id of -1 clears the target on the copies, whose beam then runs straight ahead.
    rpc->SendtargetMedicgun(-1, -1.0f);
  }
  if (beam == nullptr) return;
  beam->setEndPoint(beamEnd(beam));
  beam->redraw();
}

void MedicController::SwitchWeapon(int index) {
  // Worked out before the base class changes currentWeapon; afterwards the weapon being left is no
  // longer known.
  const bool leavesBeam = currentWeapon == kBeam && index != kBeam;
  if (leavesBeam) {
    switchBeamOff();
    SetMedicgunTPSState(false);
  }
  // Remembered up front, because the rest of the switch depends on fire having been held when it
  // began. The old weapon's animator must also be released before currentAnimator can return the
  // new one.
  const bool held = isShoting;
  if (Animator* a = currentAnimator(); a != nullptr && held) a->setBool("Fire", false);
  HeroController::SwitchWeapon(index);
  if (!held) return;
  // Fire stays held across the switch: the new weapon's arms fire, and a beam comes on.
  if (Animator* a = currentAnimator()) a->setBool("Fire", true);
  // Selecting the beam again while it is on changes nothing, and only the owner starts it, since
  // switchBeamOn also sends the state.
  if (currentWeapon == kBeam && !beaming_ && mine()) switchBeamOn();
}

// --- every copy

void MedicController::_Shoot() {
  HeroController::_Shoot();
  // The beam has no shot of its own here; its picture on a copy comes from SetMedicgunTPSState.
  if (currentWeapon != kGun || !character) return;
  if (GameObject* muzzle = copyMuzzle()) launchShot(bullet2, *muzzle, statDamage() * kGunFactor, bodyFlash());
}

void MedicController::_EndShoot() {
  HeroController::_EndShoot();
  if (currentWeapon != kBeam) return;
  if (AudioSource* source = character ? character->audioSource.get() : nullptr) source->stop();
  // A Medic who dies with fire held takes his beam with him, on every client.
  if (!dead()) return;
  // beaming_ is set by switchBeamOn, so this release runs where the beam was started; the call
  // below covers the body's beam everywhere else.
  if (beaming_) UITouchFireUp();
  SetMedicgunTPSState(false);
}

// OffMedicgun works as a latch: asking for the state already in force returns at once, so a
// repeated "on" does not start a second routine.
void MedicController::SetMedicgunTPSState(bool state) {
  BeamEffect* beam = medigunLineRender[kThirdPerson].get();
  if (state) {
    if (!OffMedicgun) return;
    OffMedicgun = false;
    if (beam != nullptr) beam->switchOn();
    // A routine from an earlier beam may still be waiting for its next frame and would see the
    // flag false again; stopping it leaves one routine drawing.
    stopRoutine(follow_);
    follow_ = startRoutine(FollowTarget());
    return;
  }
  if (OffMedicgun) return;
  OffMedicgun = true;
  if (beam != nullptr && beam->showing()) beam->fadeOut();
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
}

Routine MedicController::FollowTarget() {
  // Ends by itself on the first frame after OffMedicgun turns true. The end point is worked out
  // anew each frame, so the beam follows a moving target.
  while (!OffMedicgun) {
    if (BeamEffect* beam = medigunLineRender[kThirdPerson].get()) {
      beam->setEndPoint(beamEnd(beam));
      beam->redraw();
    }
    co_await NextFrame();
  }
}

void MedicController::SetTargetMedicgun(int characterID, float currentHealth) {
  // Cleared before the checks, so a negative id or a hero who cannot be healed leaves the beam
  // without a target instead of with the old one.
  target = Ref<Character>();
  targetHealth = Ref<HealthController>();
  const Character* self = character.get();
  const RosterHooks* roster = RosterHooks::of(world());
  if (characterID < 0 || self == nullptr || roster == nullptr) return;
  Character* healed = roster->getCharacter(characterID);
  HealthController* health = healed != nullptr ? healed->healthController.get() : nullptr;
  if (health == nullptr || healed == self || healed->death || health->death || healed->team != self->team) return;
  target = healed;
  targetHealth = health;
  // The healed hero's owner heals its own copy: the Medic's figure is a round trip old.
  if (healed->isMine()) {
    // healSteps_ decides by the current time whether this step counts, so messages that arrive in
    // a bunch need not each heal.
    if (healSteps_.allow(world().time().time)) health->MedicUpHealth();
  } else {
    // Elsewhere the hero is a copy too, so it takes the figure that was sent instead of adding a
    // step of its own.
    health->UpdateHealth(currentHealth);
  }
}

// --- ultimate

void MedicController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
