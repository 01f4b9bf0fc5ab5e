/*
 * Opens and shuts a melee weapon's hit zones. `bind` supplies them, `arm` gives them an attacker
 * and damage, and every opening or closing then goes through `show`, so opening before `arm` does
 * nothing.
 */
#include "heroes/classes/melee_zones.h"

#include "heroes/character.h"
#include "heroes/damage.h"

namespace skirmish {

void MeleeZones::bind(Ref<Damage> firstPerson, Ref<Damage> thirdPerson) {
  firstPerson_ = firstPerson;
  thirdPerson_ = thirdPerson;
}

void MeleeZones::arm(Character& hero, float damage, bool firstPersonToo, bool canFix) {
  for (Damage* zone : {thirdPerson_.get(), firstPersonToo ? firstPerson_.get() : nullptr}) {
    if (zone == nullptr) continue;
    zone->SetAttacker(hero);
    zone->damage = damage;
    zone->canFix = canFix;
  }
}

// The zone of the view in use: a hero in third person (a bot) swings its body's.
void MeleeZones::swing(Component& owner, float seconds) {
  const Damage* first = firstPerson_.get();
  const Character* hero = first != nullptr ? first->character.get() : nullptr;
  // Without an armed first-person zone there is no hero to ask for the view, so the choice falls
  // to that zone and `show` refuses to open it.
  const Ref<Damage>& zone = hero != nullptr && !hero->FPSMode ? thirdPerson_ : firstPerson_;
  show(zone, true);
  owner.stopRoutine(closing_);
  closing_ = owner.startRoutine(CloseAfter(zone, seconds));
}

void MeleeZones::showThirdPerson(bool on) const { show(thirdPerson_, on); }

void MeleeZones::close(Component& owner) {
  owner.stopRoutine(closing_);
  show(firstPerson_, false);
  show(thirdPerson_, false);
}

void MeleeZones::show(const Ref<Damage>& zone, bool on) {
  Damage* d = zone.get();
  // The attacker is required only for opening; an unarmed zone can still be shut.
  if (d == nullptr || (on && !d->character)) return;
  d->gameObject().setActive(on);
}

Routine MeleeZones::CloseAfter(Ref<Damage> zone, float seconds) {
  co_await Seconds(seconds);
  show(zone, false);
}

}  // namespace skirmish
