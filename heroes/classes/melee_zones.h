#pragma once
// A melee weapon's two hit zones: the owner's first-person one, which a swing opens for a
// while (a new swing restarting the wait), and the third-person one that every copy opens
// and closes with its attack clip. Only an armed zone, one that names its attacker, ever
// opens: a robot's unarmed fists never hurt.

#include "platform/engine.h"

namespace skirmish {

class Character;
class Damage;

class MeleeZones {
 public:
  // The zones' records; either may be missing.
  void bind(Ref<Damage> firstPerson, Ref<Damage> thirdPerson);
  // Arms the third-person zone, and the first-person one too when `firstPersonToo`, with
  // `hero` as attacker, `damage` per hit and the repair flag.
  void arm(Character& hero, float damage, bool firstPersonToo, bool canFix = false);
  // Opens the first-person zone for `seconds`; `owner` (the controller) runs the wait.
  void swing(Component& owner, float seconds);
  void showThirdPerson(bool on) const;
  // Shuts both zones now, a swing's wait included (`owner` runs it).
  void close(Component& owner);

  const Ref<Damage>& firstPerson() const { return firstPerson_; }
  const Ref<Damage>& thirdPerson() const { return thirdPerson_; }

 private:
  static void show(const Ref<Damage>& zone, bool on);
  static Routine CloseAfter(Ref<Damage> zone, float seconds);

  Ref<Damage> firstPerson_;
  Ref<Damage> thirdPerson_;
  RoutineHandle closing_;
};

}  // namespace skirmish
