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

void MeleeZones::swing(Component& owner, float seconds) {
  show(firstPerson_, true);
  owner.stopRoutine(closing_);
  closing_ = owner.startRoutine(CloseAfter(firstPerson_, seconds));
}

void MeleeZones::showThirdPerson(bool on) const { show(thirdPerson_, on); }

void MeleeZones::close(Component& owner) {
  owner.stopRoutine(closing_);
  show(firstPerson_, false);
  show(thirdPerson_, false);
}

void MeleeZones::show(const Ref<Damage>& zone, bool on) {
  Damage* d = zone.get();
  if (d == nullptr || (on && !d->character)) return;
  d->gameObject().setActive(on);
}

Routine MeleeZones::CloseAfter(Ref<Damage> zone, float seconds) {
  co_await Seconds(seconds);
  show(zone, false);
}

}  // namespace skirmish
