/*
 * Drives the Spy's two weapons and his invisibility. StartRun() arms the knives and records the
 * normal materials, which wearOwnLook() later puts back. Ultimate() changes the look, sets
 * ultimated and starts the Invisibility() clock; FinishUltimate() undoes this when the time runs
 * out or when it is called earlier. SpyTPSUltimate() applies the same state from outside and
 * starts no clock, so it lasts until it is called again with false. While ultimated is set,
 * SwitchWeapon() refuses anything but the knife.
 */
#include "heroes/classes/spy_controller.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render/mesh_materials.h"

namespace skirmish {

namespace {
constexpr int kStabVariants = 2;  // "Random" 0..1

void wear(const Ref<MeshMaterials>& mesh, const std::vector<std::string>& look) {
  if (MeshMaterials* m = mesh.get()) m->setMaterials(look);
}

std::vector<std::string> materialsOf(const MeshMaterials* mesh) {
  return mesh != nullptr ? mesh->materials() : std::vector<std::string>{};
}
}  // namespace

void SpyController::configure(ConfigReader& config) {
  HeroController::configure(config);
  config.component("damageManager", damageManager);
  config.get("throwMaterials", throwMaterials);
  config.get("botThrowMaterial", botThrowMaterial);
  config.object("knifeFPS", knifeFPS);
  config.component("FPSSkin", FPSSkin);
  config.get("timeShot2", timeShot2);
  config.templ("bullet2", bullet2);
  // A one-entry list lets the bot look go through the same wearInvisible() parameter as
  // throwMaterials.
  botThrowSet_ = {botThrowMaterial};
}

void SpyController::awake() {
  HeroController::awake();
  // damageFPS has to be found before bind(), which hands both knife zones to knives_.
  if (GameObject* knife = knifeFPS.get()) damageFPS = knife->getComponent<Damage>();
  knives_.bind(damageFPS, damageManager);
}

HealthController* SpyController::health() const {
  const Character* hero = character.get();
  return hero != nullptr ? hero->healthController.get() : nullptr;
}

bool SpyController::matchRunning() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match == nullptr || !match->matchEnded();
}

void SpyController::StartRun() {
  HeroController::StartRun();
  Character* hero = character.get();
  if (hero == nullptr) return;
  knives_.arm(*hero, statDamage(), !hero->isROBOT);
  if (!hero->isROBOT) {
    // These are the looks that are restored after an invisibility. A robot skips the arms and
    // weapons here, and the wear functions skip its weapons too.
    FPSMaterials = materialsOf(FPSSkin.get());
    GameObject* knife = !weapons.empty() ? weapons[kKnife].get() : nullptr;
    // Index 1 needs at least two weapons; otherwise the gun's mesh and materials stay empty.
    GameObject* gun = weapons.size() > kGun ? weapons[kGun].get() : nullptr;
    weapon0Skin = knife != nullptr ? knife->getComponentInChildren<MeshMaterials>(true) : nullptr;
    weapon1Mesh = gun != nullptr ? gun->getComponent<MeshMaterials>() : nullptr;
    weaponMaterial0 = materialsOf(weapon0Skin.get());
    weaponMaterial1 = materialsOf(weapon1Mesh.get());
    SwitchWeapon(kGun);
  }
  defaultMaterials = materialsOf(hero->skinned.get());
}

// --- weapons

void SpyController::Fire() {
  const float now = static_cast<float>(world().time().time);
  Character* hero = character.get();
  if (hero == nullptr || now < timeNextShot) return;
  if (currentWeapon == kGun) {
    // Reloading blocks only the revolver; the knife can still stab.
    if (isReloading) return;
    timeNextShot = now + timeShot2;
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendShoot();
    // A statDamage() of 40 gives a revolver shot of 30.
    if (GameObject* muzzle = shotPointFPS.get()) launchShot(bullet2, *muzzle, statDamage() * kGunFactor);
    if (Animator* a = currentAnimator()) a->setTrigger("Fire");
    useRound();
    playShotSound(kGun);
    return;
  }
  // The knife: no message; the others see the stab through the attack animation.
  timeNextShot = now + timeShot;
  if (Animator* a = currentAnimator()) {
    // The upper bound is exclusive, so this picks stab 0 or 1.
    a->setInteger("Random", world().random().range(0, kStabVariants));
    a->setTrigger("Fire");
  }
  playShotSound(kKnife);
  // With a timeShot of 0.8 s the zone is open for 0.7 s, so it has closed before the next stab may
  // begin.
  knives_.swing(*this, timeShot - kKnifeCloseEarly);
}

void SpyController::_Shoot() {
  HeroController::_Shoot();
  if (currentWeapon == kKnife) {
    knives_.showThirdPerson(true);
    return;
  }
  if (GameObject* muzzle = copyMuzzle()) launchShot(bullet2, *muzzle, statDamage() * kGunFactor, bodyFlash());
}

// Whatever weapon is selected by now: a switch may have come before the clip's end.
void SpyController::_EndShoot() {
  HeroController::_EndShoot();
  knives_.showThirdPerson(false);
}

void SpyController::SwitchWeapon(int index) {
  // This returns before the base switch, so only the selected index changes, not what is shown.
  if (ultimated || FPSVisuals.size() < 2) {
    currentWeapon = kKnife;
    return;
  }
  // The knife closes first: a copy's zone hangs under its body, where the switch would
  // not hide it.
  knives_.close(*this);
  HeroController::SwitchWeapon(index);
}

// --- invisibility

void SpyController::Ultimate() {
  if (!canUltimate || dead() || !matchRunning()) return;
  HeroController::Ultimate();
  if (canUltimate) return;  // the base kept it: nothing was used
  if (!battleStarted()) {
    Fun();
    return;
  }
  Character* hero = character.get();
  // The switch must come before ultimated is set; afterwards SwitchWeapon() would return early and
  // the knife would not be brought up.
  SwitchWeapon(kKnife);
  currentTimeUltimate = 0.0f;
  ultimated = true;
  if (HealthController* h = health()) h->hided = true;
  if (mine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendSpyUltimate(true);
  }
  if (localPlayer()) wear(FPSSkin, throwMaterials);
  // isBot decides both the look and whether the overhead display is hidden; a player's own display
  // stays as it is.
  wearInvisible(hero->isBot ? botThrowSet_ : throwMaterials, hero->isBot);
  // One clock at a time: a new invisibility restarts it.
  stopRoutine(invisibility_);
  invisibility_ = startRoutine(Invisibility());
}

Routine SpyController::Invisibility() {
  while (ultimated) {
    // Time is counted in ticks of 0.1 s, so 10 s takes about 100 waits. The strict comparison can
    // add one more tick.
    if (currentTimeUltimate > timeUltimate) {
      FinishUltimate();
      co_return;
    }
    currentTimeUltimate += kTick;
    co_await Seconds(kTick);
  }
}

void SpyController::FinishUltimate() {
  // Calls while visible end here, so no message goes out and no look is changed for nothing.
  if (!ultimated) return;
  Character* hero = character.get();
  if (hero == nullptr) return;
  if (HealthController* h = health()) h->hided = false;
  if (mine()) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendSpyUltimate(false);
  }
  if (localPlayer()) wear(FPSSkin, FPSMaterials);
  wearOwnLook();
  ultimated = false;
  stopRoutine(invisibility_);
  // Only a bot had its overhead display hidden in Ultimate(), and only a bot goes back to the gun
  // by itself; a player keeps the knife until he switches.
  if (!hero->isBot) return;
  showOverhead(true);
  // This works only after ultimated is cleared, since SwitchWeapon() holds to the knife until
  // then.
  SwitchWeapon(kGun);
}

void SpyController::SpyTPSUltimate(bool state) {
  const Character* hero = character.get();
  if (hero == nullptr) return;
  if (HealthController* h = health()) h->hided = state;
  if (state) {
    // A copy shows the bot look whoever plays the Spy, and hides the overhead display that would
    // give him away.
    wearInvisible(botThrowSet_, true);
  } else {
    showOverhead(true);
    wearOwnLook();
  }
  ultimated = state;
}

void SpyController::wearInvisible(const std::vector<std::string>& look, bool hideOverhead) {
  Character* hero = character.get();
  wear(hero->skinned, look);
  showWornItems(false);
  if (!hero->isROBOT) {
    wear(weapon0Skin, look);
    wear(weapon1Mesh, look);
  }
  if (hideOverhead) showOverhead(false);
}

void SpyController::wearOwnLook() {
  Character* hero = character.get();
  wear(hero->skinned, defaultMaterials);
  showWornItems(true);
  if (!hero->isROBOT) {
    wear(weapon0Skin, weaponMaterial0);
    wear(weapon1Mesh, weaponMaterial1);
  }
}

void SpyController::showWornItems(bool on) {
  if (GameObject* helmet = helmetObj.get()) helmet->setActive(on);
  if (GameObject* item = miscObj.get()) item->setActive(on);
}

void SpyController::showOverhead(bool on) {
  HealthController* h = health();
  GameObject* head = h != nullptr ? h->HeadUI.get() : nullptr;
  // Hiding is always allowed, but showing is refused for a dead hero or a ghost, so the end of an
  // invisibility cannot bring their display back.
  if (head == nullptr || (on && (dead() || h->isGhost))) return;
  head->setActive(on);
}

}  // namespace skirmish
