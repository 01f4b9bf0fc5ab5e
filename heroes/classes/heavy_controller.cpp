/*
 * Drives a gun whose spin lasts from press to release, and fists that share its fire button.
 * Pressing starts the spin animation and sound, Fire sends shots from the muzzles in turn, and
 * release, or a switch to another weapon, goes through endSpin. The spinning_ flag ties these
 * together, so a spin is ended once, whichever comes first. _Shoot repeats the shot or punch on a
 * copy.
 */
#include "heroes/classes/heavy_controller.h"

#include "heroes/character.h"
#include "heroes/hero_messages.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace skirmish {

void HeavyController::configure(ConfigReader& config) {
  FistFighter::configure(config);
  config.objects("shotPointsFPS", shotPointsFPS);
  config.get("spin", spin);
  config.get("end", end);
}

void HeavyController::UITouchFireDown() {
  if (dead()) return;
  HeroController::UITouchFireDown();
  // The fists have no spin: their press goes through the base class only, and the matching release
  // finds spinning_ false.
  if (currentWeapon != kGun) return;
  spinning_ = true;
  if (Animator* a = currentAnimator()) a->setBool("Fire", true);
  if (AudioSource* source = character->audioSource.get(); source != nullptr && !spin.empty()) source->playOneShot(spin);
}

void HeavyController::UITouchFireUp() {
  HeroController::UITouchFireUp();
  // Only a spin that started ends: a refused press, or the release after a death already
  // ended it, plays no spin-down.
  if (spinning_) endSpin();
}

void HeavyController::endSpin() {
  spinning_ = false;
  if (Animator* a = currentAnimator()) a->setBool("Fire", false);
  // The gun's arms too: a death has switched the view to the body before the loop lets go.
  if (FPSAnimators.size() > kGun) {
    if (Animator* arms = FPSAnimators[kGun].get()) arms->setBool("Fire", false);
  }
  AudioSource* source = character ? character->audioSource.get() : nullptr;
  if (source == nullptr) return;
  source->stop();
  if (!end.empty()) source->playOneShot(end);
}

void HeavyController::SwitchWeapon(int index) {
  // Before the switch: the flag belongs to the gun's arms.
  if (spinning_ && index != kGun) endSpin();
  FistFighter::SwitchWeapon(index);
}

void HeavyController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || dead()) return;
  if (currentWeapon == kFists) {
    timeNextShot = now + timeShoot2;
    punch();
    playShotSound(kFists);
    return;
  }
  timeNextShot = now + timeShot;
  GameObject* muzzle = nextMuzzle(shotPointsFPS);
  // The interval has been taken by now, so a hero with no muzzle waits for the next shot as usual
  // and sends nothing.
  if (muzzle == nullptr) return;
  launch(*muzzle);
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
}

// Wraps the shared index before and after use. With three muzzles, an index of 5 fires muzzle 2
// and leaves 0 for the next shot; an empty list gives null and leaves the index alone.
GameObject* HeavyController::nextMuzzle(const std::vector<Ref<GameObject>>& muzzles) {
  if (muzzles.empty()) return nullptr;
  const int count = static_cast<int>(muzzles.size());
  const int index = nextShootPoint >= 0 ? nextShootPoint % count : 0;
  nextShootPoint = (index + 1) % count;
  return muzzles[static_cast<std::size_t>(index)].get();
}

void HeavyController::launch(GameObject& muzzle) { launchShot(bulletPrefap, muzzle, damage); }

void HeavyController::_Shoot() {
  HeroController::_Shoot();
  if (currentWeapon == kFists) {
    // The copy draws its own number, so its punch may look different from the owner's.
    if (Animator* a = tpsAnimator()) a->setInteger("Random", randomPunch());
    fists_.showThirdPerson(true);
    return;
  }
  // Falls back to the body's muzzles when the first-person list is empty.
  const bool firstPerson = shootsFromFirstPerson() && !shotPointsFPS.empty();
  if (GameObject* muzzle = nextMuzzle(firstPerson ? shotPointsFPS : shootPoints)) launch(*muzzle);
}

void HeavyController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
