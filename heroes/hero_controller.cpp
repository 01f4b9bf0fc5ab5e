/*
 * Runs what a hero does besides moving: firing, reloading, switching weapons, the ultimate,
 * carrying the briefcase, dancing, changing view and wearing items. A press starts FiringLoop(),
 * which calls Fire() every frame until isShoting is cleared or the hero dies. Most actions that
 * other clients must repeat are sent from the hero's own client before they are carried out
 * locally. Views and dances call each other, so the order in which FPSMode and dancing change is
 * what stops them from recursing. Lasting effects run as routines, and the ones that must not
 * overlap keep a handle so that a new start stops the old one.
 */
#include "heroes/hero_controller.h"

#include "heroes/aim_solver.h"
#include "heroes/bone_follower.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/damage_receiver.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "heroes/projectiles/projectile.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
constexpr int kMusicDance = 6;
// Used as an exclusive upper bound, so raising it also needs a matching dance in the animator.
constexpr int kRandomDances = 7;  // ids 0..6
// The ultimate's cooldown from start() until StartBattle() puts the configured timeWaitUltimate in
// its place.
constexpr int kPreBattleCooldown = 10;
constexpr float kCarrySpeedFactor = 0.8f;
constexpr float kDamageNearSeconds = 0.06f;
constexpr float kBombEndSeconds = 5.0f;
constexpr float kDeployTimeScale = 0.75f;

// These two play one "ShootX" trigger per shot in Shoot(), so pressing fire does not send the held
// attack animation for them.
bool shootsByTrigger(const Character& hero) { return hero.is(HeroId::Sniper) || hero.is(HeroId::Demoman); }

CharacterMovement* movementOf(const Character* hero) {
  return hero != nullptr ? hero->characterMovement.get() : nullptr;
}

template <class T>
const T* at(const std::vector<T>& list, int index) {
  // A null result covers negative indexes and lists shorter than expected, so a hero may be
  // configured without, say, a second reload sound.
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

void HeroController::configure(ConfigReader& config) {
  Component::configure(config);
  config.objects("shootPoints", shootPoints);
  config.object("shotPointFPS", shotPointFPS);
  config.templ("bulletPrefap", bulletPrefap);
  config.get("shootSound", shootSound);
  config.get("reloadSound", reloadSound);
  config.get("timeWaitUltimate", timeWaitUltimate);
  config.objects("valiVisuals", valiVisuals);
  config.object("weapon", weapon);
  config.component("damageNear", damageNear);
  config.get("timeShot", timeShot);
  config.get("timeReload", timeReload);
  config.get("timeFireDelay", timeFireDelay);
  config.get("clipBulletAmount", clipBulletAmount);
  config.components("FPSAnimators", FPSAnimators);
  config.objects("FPSVisuals", FPSVisuals);
  config.objects("weapons", weapons);
  config.get("distanceAttacks", distanceAttacks);
  config.get("weaponIcons", weaponIcons);
  config.objects("origin", origin);
  config.get("kazokick", kazokick);
}

void HeroController::awake() { character = gameObject().getComponent<Character>(); }

void HeroController::start() {
  const Character* hero = character.get();
  // Kept as a fallback for currentAnimator(), which prefers the one the movement holds at the time
  // of the call.
  if (const CharacterMovement* movement = movementOf(hero)) animator = movement->animator;
  if (hero != nullptr && hero->characterStat) damage = hero->characterStat->damage;
  canUltimate = true;
  timeWaitUltimateIn = kPreBattleCooldown;
  if (Damage* near = damageNear.get(); near != nullptr && character) {
    // The melee damage record belongs to this hero for good, so it is filled once here, unlike a
    // shot's record, which is filled at each launch.
    near->SetAttacker(*character);
    near->damage = damage;
  }
  bulletInClip = clipBulletAmount;
}

bool HeroController::dead() const {
  const Character* hero = character.get();
  // A missing Character counts as dead. Callers such as UITouchFireDown() rely on this and use the
  // character without another test once dead() has returned false.
  return hero == nullptr || hero->death;
}

bool HeroController::mine() const {
  const Character* hero = character.get();
  return hero != nullptr && hero->isMine();
}

bool HeroController::localPlayer() const {
  const Character* hero = character.get();
  return hero != nullptr && hero->gUIController.alive();
}

bool HeroController::battleStarted() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->battleStarted();
}

Animator* HeroController::tpsAnimator() const {
  const CharacterMovement* movement = movementOf(character.get());
  return movement != nullptr ? movement->TPSAnimator.get() : nullptr;
}

Animator* HeroController::currentAnimator() const {
  const CharacterMovement* movement = movementOf(character.get());
  return movement != nullptr ? movement->animator.get() : animator.get();
}

// Towards the aim point rather than along the muzzle: an animated weapon bone tilts.
GameObject* HeroController::launchShot(const TemplateRef& shot, GameObject& muzzle, float amount, GameObject* flashAt) {
  Character* hero = character.get();
  if (hero == nullptr || shot.empty()) return nullptr;
  const Vec3 from = muzzle.transform().position();
  Vec3 aim = muzzle.transform().forward();
  if (const CharacterMovement* movement = movementOf(hero); movement != nullptr && movement->targetLook) {
    const Vec3 to = movement->targetLook->transform().position() - from;
    // An aim point lying on the muzzle has no direction, and normalising a zero vector would give
    // invalid numbers; the muzzle's forward direction is kept instead.
    if (glm::length(to) > 1e-4f) aim = glm::normalize(to);
  }
  GameObject* made = world().instantiate(shot, from, lookRotation(aim));
  if (made == nullptr) return nullptr;
  // The record may sit on a child of the shot. It gets its attacker and amount before the shot is
  // returned, so the caller does not have to fill them in.
  if (Damage* record = made->getComponentInChildren<Damage>(true)) {
    record->SetAttacker(*hero);
    record->damage = amount;
  }
  if (flashAt != nullptr) {
    if (Projectile* flight = made->getComponent<Projectile>()) flight->SpawnMuzzle(*flashAt);
  }
  return made;
}

bool HeroController::shootsFromFirstPerson() const {
  const Character* hero = character.get();
  return hero != nullptr && !hero->isBot;
}

GameObject* HeroController::copyMuzzle() const {
  GameObject* firstPerson = shotPointFPS.get();
  // A player's hero flashes at the first-person muzzle if it has one; bots, and heroes without
  // that point, use the first body muzzle.
  return shootsFromFirstPerson() && firstPerson != nullptr ? firstPerson : bodyFlash();
}

GameObject* HeroController::bodyFlash() const { return shootPoints.empty() ? nullptr : shootPoints.front().get(); }

float HeroController::statDamage() const {
  const Character* hero = character.get();
  // Reads the stat at the time of the call, so a later change counts; the value cached in start()
  // is only the fallback.
  return hero != nullptr && hero->characterStat ? hero->characterStat->damage : damage;
}

void HeroController::playShotSound(int weapon) const {
  const Character* hero = character.get();
  const std::string* sound = at(shootSound, weapon);
  if (hero == nullptr || sound == nullptr || sound->empty()) return;
  if (AudioSource* source = hero->audioSource.get()) source->playOneShot(*sound);
}

void HeroController::useRound() {
  // The last round starts the reload: with a clip of 5, the fifth call reaches 0. Further calls
  // during the reload are harmless, because Reload() returns early and _EndReload() sets the full
  // clip.
  if (--bulletInClip <= 0) Reload();
}

AimSolver* HeroController::lookAt() const {
  const Character* hero = character.get();
  const GameObject* tps = hero != nullptr ? hero->TPS.get() : nullptr;
  return tps != nullptr ? tps->getComponent<AimSolver>() : nullptr;
}

void HeroController::StartBattle() {
  Character* hero = character.get();
  if (hero == nullptr) return;
  // Only the owning client's receiver is switched on, so a hit is not taken up by several clients
  // at once.
  if (DamageReceiver* receiver = hero->takeDamage.get()) receiver->gameObject().setActive(hero->isMine());
  // Replaces the short cooldown from before the battle. ReCanUltimate() then makes the ultimate
  // ready at once, and the new length counts from its first use.
  timeWaitUltimateIn = timeWaitUltimate;
  ReCanUltimate();
  // The briefcase code slows the hero from this speed and later returns it to the same value.
  if (hero->characterStat) defaultSpeed = hero->characterStat->speed;
  CancelDance();
}

// --- firing

void HeroController::UITouchFireDown() {
  if (dead()) return;
  isShoting = true;
  if (!shootsByTrigger(*character)) {
    // Starts the held attack animation; FiringLoop() sends the matching stop when it ends.
    if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendAttackAnimator(true);
  }
  startRoutine(FiringLoop());
}

void HeroController::UITouchFireUp() { isShoting = false; }

Routine HeroController::FiringLoop() {
  const bool heavy = character->is(HeroId::Heavy);
  // The Heavy's second weapon fires without the delay. For the others, a tap released before
  // timeFireDelay has passed ends the loop with no shot.
  if (!(heavy && currentWeapon == 1)) co_await Seconds(timeFireDelay);
  if (heavy && currentWeapon == 0 && isShoting) {
    // Played only if the button is still held after the delay.
    if (AudioSource* source = character->audioSource.get()) source->play();
  }
  for (;;) {
    if (!isShoting || dead()) {
      // A death or the match end with the button still held lets go of it, so whatever the
      // class holds open while firing (a flame, a beam, a spin) closes too.
      if (isShoting) UITouchFireUp();
      if (Character* hero = character.get()) {
        if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendAttackAnimator(false);
      }
      co_return;
    }
    // Called on each frame the button is held. The loop sets no pace of its own, so the time
    // between shots is up to Fire().
    Fire();
    co_await NextFrame();
  }
}

void HeroController::Shoot() {
  // On a copy, a shot is replayed only when copyShots_ allows it at the current time; the owner's
  // shots skip that test.
  if (!mine() && !copyShots_.allow(world().time().time)) return;
  _Shoot();
  if (character && shootsByTrigger(*character)) {
    if (Animator* a = tpsAnimator()) a->setTrigger("ShootX");
  }
}

void HeroController::_Shoot() {
  Character* hero = character.get();
  if (hero == nullptr) return;
  // Only a bot on its owning client announces single shots from here.
  if (hero->isBot && hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
  }
  playShotSound(currentWeapon);
}

void HeroController::_EndShoot() {
  const Character* hero = character.get();
  if (hero == nullptr || !hero->isBot) return;
  // Closes a bot's melee area when its attack ends, without waiting for a timer.
  if (Damage* near = damageNear.get()) near->gameObject().setActive(false);
}

void HeroController::ActiveDamageNear() {
  if (!damageNear) return;
  // A quick second swing must stop the first timer, which would otherwise close the area in the
  // middle of the new swing.
  stopRoutine(damageNearTimer_);
  damageNearTimer_ = startRoutine(OpenDamageNear());
}

Routine HeroController::OpenDamageNear() {
  if (Damage* near = damageNear.get()) near->gameObject().setActive(true);
  co_await Seconds(kDamageNearSeconds);
  // The record is fetched again because the hero may have gone during the wait.
  if (Damage* near = damageNear.get()) near->gameObject().setActive(false);
}

// --- reload

void HeroController::Reload() {
  // Prevents a second reload from sending, sounding and timing again while one is running.
  if (isReloading) return;
  Character* hero = character.get();
  if (hero == nullptr) return;
  if (hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendReload();
  }
  const std::string* sound = at(reloadSound, currentWeapon);
  if (sound != nullptr && !sound->empty() && hero->audioSource) hero->audioSource->playOneShot(*sound);
  // Set before the routine starts and cleared only by _EndReload(), which also refills the clip.
  isReloading = true;
  if (Animator* a = currentAnimator()) a->setTrigger("Reload");
  startRoutine(Reloading());
}

Routine HeroController::Reloading() {
  co_await Seconds(timeReload);
  _EndReload();
}

void HeroController::_EndReload() {
  isReloading = false;
  bulletInClip = clipBulletAmount;
}

// --- weapons

void HeroController::SwitchWeapon(int index) {
  // A hero with fewer than two first-person visuals has a single weapon, so any request ends at
  // index 0 with nothing sent or shown.
  if (FPSVisuals.size() < 2) {
    currentWeapon = 0;
    return;
  }
  if (index < 0 || index > 1) return;
  currentWeapon = index;
  Character* hero = character.get();
  if (hero != nullptr && hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendSwitchWeapon(index);
  }
  for (const Ref<GameObject>& v : FPSVisuals) {
    if (GameObject* o = v.get()) o->setActive(false);
  }
  // Hidden before the reference is replaced on the next line; afterwards the old weapon could no
  // longer be reached from here.
  if (GameObject* w = weapon.get()) w->setActive(false);
  if (const Ref<GameObject>* next = at(weapons, index)) weapon = *next;
  if (GameObject* w = weapon.get()) w->setActive(true);
  if (GameObject* v = FPSVisuals[static_cast<std::size_t>(index)].get()) v->setActive(true);
  if (AimSolver* solver = lookAt()) {
    if (const Ref<GameObject>* o = at(origin, index)) solver->aim = *o;
  }
  if (CharacterMovement* movement = movementOf(hero)) {
    // Assigned before SetFPSMode() is called, so that the movement sets up first person with the
    // new weapon's animator.
    if (const Ref<Animator>* fps = at(FPSAnimators, index)) movement->FPSAnimator = *fps;
    if (hero->FPSMode) movement->SetFPSMode();
  }
  if (Animator* a = tpsAnimator()) {
    a->setInteger("Weapon", index);
    a->setTrigger("SwitchWeapon");
  }
  // A weapon with no entry in the list leaves the hero's attack distance as it was.
  if (const float* reach = at(distanceAttacks, index); reach != nullptr && hero != nullptr)
    hero->distanceActtack = *reach;
}

// --- ultimate

void HeroController::Ultimate() {
  if (!canUltimate || dead()) return;
  // Cleared first, so that a second press during the cooldown is refused above.
  canUltimate = false;
  // Only the local player has a button to hide, and it is given the same length as the cooldown
  // below.
  if (HudHooks* gui = localPlayer() ? hud() : nullptr) gui->HideButtonUltimate(timeWaitUltimateIn);
  // One cooldown at a time: a class that hands the ultimate back early (a missed sentry
  // placement) must not leave a second one running.
  stopRoutine(cooldown_);
  cooldown_ = startRoutine(UltimateCooldown());
}

Routine HeroController::UltimateCooldown() {
  co_await Seconds(static_cast<float>(timeWaitUltimateIn));
  // Handed back early (a missed sentry placement): ready already, and the view is the
  // player's, not this old cooldown's.
  if (canUltimate) co_return;
  ReCanUltimate();
}

void HeroController::ReCanUltimate() {
  canUltimate = true;
  // The ultimate may have moved the player to third person, so being ready again also brings back
  // first person.
  if (localPlayer() && !character->FPSMode) SwitchFPS();
}

void HeroController::Fun() { Dance(world().random().range(0, kRandomDances)); }

// --- the briefcase

void HeroController::showVali(bool on) {
  const Character* hero = character.get();
  if (hero == nullptr) return;
  // The hero carries the other side's briefcase: team 0 shows visual 1 and team 1 shows visual 0.
  // Other team numbers fall outside the list and show nothing.
  const int enemyTeam = 1 - hero->team;
  if (const Ref<GameObject>* visual = at(valiVisuals, enemyTeam)) {
    if (GameObject* v = visual->get()) v->setActive(on);
  }
}

void HeroController::briefcaseMessage(bool on) {
  // The same text field carries the "Killed by" line. A dead player's briefcase must not switch it
  // off, so hiding is skipped after death and WaitRespawn() takes care of it.
  if (!localPlayer() || (!on && dead())) return;
  const HudHooks* gui = HudHooks::of(world());
  ui::Text* text = gui != nullptr ? gui->killedText() : nullptr;
  if (text == nullptr) return;
  if (on) text->setText("You are keeping the briefcase!!");
  text->gameObject().setActive(on);
}

void HeroController::PickupValies(BriefcaseHooks& vali) {
  valiHold = vali;
  isHoldVali = true;
  showVali(true);
  // Carrying costs a fifth of the speed: 5.0 becomes 4.0. It is worked out from defaultSpeed, not
  // the current speed, so repeated pickups do not add up.
  if (CharacterMovement* movement = movementOf(character.get()))
    movement->UpdateSpeed(defaultSpeed * kCarrySpeedFactor);
  briefcaseMessage(true);
}

void HeroController::DropVali() {
  if (!isHoldVali) return;
  // Cleared before Drop() is called, so that a call coming back here from the briefcase returns at
  // once.
  isHoldVali = false;
  if (BriefcaseHooks* vali = valiHold.get()) vali->Drop();
  valiHold = Ref<BriefcaseHooks>();
  showVali(false);
  if (CharacterMovement* movement = movementOf(character.get())) movement->UpdateSpeed(defaultSpeed);
  briefcaseMessage(false);
}

void HeroController::ValiBackHome() {
  if (!isHoldVali) return;
  const MatchHooks* match = MatchHooks::of(world());
  // The master alone announces the return, so the other clients do not each send it again.
  if (match != nullptr && match->isMaster()) {
    if (HeroMessages* rpc = character ? character->heroRPC_Functions.get() : nullptr) rpc->SendValiBackHome();
  }
  // Unlike DropVali(), this lets go without calling Drop(), because the briefcase has gone home
  // and is not left where the hero stands.
  valiHold = Ref<BriefcaseHooks>();
  isHoldVali = false;
  showVali(false);
  if (CharacterMovement* movement = movementOf(character.get())) movement->UpdateSpeed(defaultSpeed);
  briefcaseMessage(false);
}

// --- the robot bomb

void HeroController::DeplyBoom() {
  const Character* hero = character.get();
  if (hero == nullptr || !hero->isROBOT) return;
  // The aim solver is switched off so that it does not turn the body while the bomb is being
  // deployed.
  if (AimSolver* solver = lookAt()) solver->setEnabled(false);
  if (MatchHooks* match = MatchHooks::of(world())) match->bombDeployed(kBombEndSeconds);
}

void HeroController::DeployEndGame() {
  const Character* hero = character.get();
  if (hero == nullptr || !hero->isROBOT) return;
  // Slows the whole world to three quarters of its speed, not just this robot.
  world().setTimeScale(kDeployTimeScale);
  if (Animator* a = tpsAnimator()) a->setTrigger("Deploy");
}

// --- views

void HeroController::SwitchFPS() {
  Character* hero = character.get();
  // The dead() test means a respawn must clear the death flags before it asks for this view.
  if (!localPlayer() || dead() || hero->FPSMode) return;
  if (MatchHooks* match = MatchHooks::of(world())) match->PlayerCharacterFPS();
  if (CharacterMovement* movement = movementOf(hero)) movement->SetFPSMode();
  hero->FPSMode = true;
  // FPSMode has to be true by now. Ending the dance calls SwitchFPS() again, and that inner call
  // returns at once only because the flag is set.
  if (dancing) CancelDance();
  if (HudHooks* gui = hud()) gui->ShowBlockPanel(false);
}

void HeroController::SwitchTPS() {
  Character* hero = character.get();
  // There is no test for death here, because Death() uses this very call to show the local player
  // the body falling.
  if (!localPlayer() || !hero->FPSMode) return;
  if (MatchHooks* match = MatchHooks::of(world())) match->PlayerCharacterTPS();
  if (CharacterMovement* movement = movementOf(hero)) movement->SetTPSMode();
  hero->FPSMode = false;
  if (HudHooks* gui = hud()) {
    gui->ShowBlockPanel(true);
    gui->EndScope();
  }
}

HudHooks* HeroController::hud() const {
  const Character* hero = character.get();
  return hero != nullptr ? hero->gUIController.get() : nullptr;
}

void HeroController::PlayerSeeTPS(std::function<void()> callBack, float delay) {
  SwitchTPS();
  // The callback runs after the delay even if the view was already third person. An empty one is
  // dropped here, since calling it would throw.
  if (callBack) startRoutine(CallAfter(std::move(callBack), delay));
}

// Both parameters are held by value, so the callback lives as long as the waiting routine.
Routine HeroController::CallAfter(std::function<void()> callBack, float delay) {
  co_await Seconds(delay);
  callBack();
}

// --- dances

void HeroController::Dance(int danceId) {
  Character* hero = character.get();
  // dead() also covers a missing hero, which makes the access to isROBOT valid.
  if (dead() || hero->isROBOT) return;
  dancing = true;
  if (AimSolver* solver = lookAt()) solver->setEnabled(false);
  if (hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendDance(danceId);
    const MatchHooks* match = MatchHooks::of(world());
    AudioSource* music = match != nullptr ? match->music() : nullptr;
    // This dance brings its own tune, so the match music stops, but only for the player who owns
    // the hero and not for bots.
    if (danceId == kMusicDance && !hero->isBot && music != nullptr) {
      music->stop();
      if (!kazokick.empty()) music->playOneShot(kazokick);
    }
  }
  if (localPlayer()) SwitchTPS();
  CharacterMovement* movement = movementOf(hero);
  if (movement != nullptr) movement->StartDancing();
  if (Animator* a = tpsAnimator()) {
    // Lets the animation move the body during the dance; _DanceEnd() takes this back.
    a->setApplyRootMotion(true);
    a->setBool("Dancing", true);
    a->setInteger("DanceId", danceId);
    a->setTrigger("Dance");
  }
  if (GameObject* w = weapon.get()) w->setActive(false);
  // Remembered so that _DanceEnd() knows whether the match music has to be started again.
  lastDanceID = danceId;
}

// Can be called at any time: without a dance it still sends the message and clears the animator
// flag, and _DanceEnd() then returns early.
void HeroController::CancelDance() {
  Character* hero = character.get();
  if (hero != nullptr && hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendCancelDance();
  }
  if (Animator* a = tpsAnimator()) a->setBool("Dancing", false);
  _DanceEnd();
}

void HeroController::_DanceEnd() {
  Character* hero = character.get();
  if (hero == nullptr || hero->isROBOT || !dancing) return;
  const MatchHooks* match = MatchHooks::of(world());
  if (match != nullptr && match->inMode(GameMode::Impostor) && match->matchEnded()) {
    Dance(world().random().range(0, kRandomDances));
    // After an Impostor match the hero goes on with one more random dance. Clearing the flag that
    // Dance() has just set makes the next _DanceEnd() return at once, so the chain stops there.
    dancing = false;
    return;
  }
  // Cleared before the view changes, because SwitchFPS() cancels a running dance and would
  // otherwise come back into this function.
  dancing = false;
  if (localPlayer()) SwitchFPS();
  if (CharacterMovement* movement = movementOf(hero)) movement->FinishDancing();
  if (Animator* a = tpsAnimator()) a->setApplyRootMotion(false);
  if (GameObject* w = weapon.get()) w->setActive(true);
  if (AimSolver* solver = lookAt()) solver->setEnabled(true);
  const HudHooks* gui = match != nullptr ? match->hud() : nullptr;
  const bool musicOn = gui == nullptr || !gui->musicOff();
  AudioSource* music = match != nullptr ? match->music() : nullptr;
  // Mirrors the condition in Dance() and also respects the player's music setting, so music that
  // was switched off does not start again.
  if (hero->isMine() && !hero->isBot && lastDanceID == kMusicDance && musicOn && music != nullptr) {
    music->stop();
    music->play();
  }
}

// --- cosmetics

GameObject* HeroController::wearItem(const std::string& folder, const std::string& id, GameObject* parent) {
  // Without a given parent the item hangs on the hero itself. A failed load is logged and returns
  // null, and the callers carry on without the item.
  auto made = world().instantiate(folder + id, Vec3(0.0f), kIdentityRotation,
                                  parent != nullptr ? &parent->transform() : &transform());
  if (!made) {
    world().log().info("item {}{} not worn: {}", folder, plainName(id), made.error());
    return nullptr;
  }
  GameObject* item = made.value();
  // Clears the local offset and rotation so the item sits exactly on its attachment point.
  item->transform().setLocalPosition(Vec3(0.0f));
  item->transform().setLocalRotation(kIdentityRotation);
  return item;
}

void HeroController::WearHelmet(const std::string& helmet) {
  // The name becomes part of a resource path, so it is checked before it is sent, stored or
  // loaded. A refused name leaves the current helmet on.
  if (helmet.empty() || !checkResourceName(helmet)) {
    world().log().warn("helmet '{}' refused", plainName(helmet));
    return;
  }
  Character* hero = character.get();
  if (hero != nullptr && hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendWereHelmet(helmet);
  }
  if (GameObject* old = helmetObj.get()) world().destroy(*old);
  helmet_ = helmet;
  const CharacterStat* stat = hero != nullptr ? hero->characterStat.get() : nullptr;
  helmetObj = wearItem("Items/Helmets/", helmet, stat != nullptr ? stat->helmetPos.get() : nullptr);
  if (stat != nullptr) {
    // The default helmet comes back if the new one could not be loaded, so the hero is not left
    // bareheaded.
    if (GameObject* d = stat->defaultHelmet.get()) d->setActive(!helmetObj);
  }
}

void HeroController::WearMisc(const std::string& misc) {
  if (misc.empty() || !checkResourceName(misc)) {
    world().log().warn("item '{}' refused", plainName(misc));
    return;
  }
  Character* hero = character.get();
  if (hero != nullptr && hero->isMine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendWereMisc(misc);
  }
  if (GameObject* old = miscObj.get()) world().destroy(*old);
  misc_ = misc;
  // The old follower belonged to the item just destroyed, so the reference is dropped even if the
  // new item brings none.
  alignBones = Ref<BoneFollower>();
  const CharacterStat* stat = hero != nullptr ? hero->characterStat.get() : nullptr;
  miscObj = wearItem("Items/Miscs/", misc, hero != nullptr ? hero->TPS.get() : nullptr);
  GameObject* item = miscObj.get();
  if (item == nullptr) return;
  BoneFollower* follower = item->getComponentInChildren<BoneFollower>(true);
  if (follower == nullptr) return;
  alignBones = Ref<BoneFollower>(follower);
  // Ties the item to the hero's skeleton and gives it the team; items without a follower have
  // already left above.
  if (stat != nullptr && stat->bone) follower->Setup(*stat->bone, hero->team, hero);
  if (stat != nullptr) {
    // Some items replace a part of the body model. That part is hidden when the follower asks for
    // it and shown again for an item that does not.
    if (GameObject* off = stat->forNeedTurnOff.get()) off->setActive(!follower->needTurnOff);
  }
}

}  // namespace skirmish
