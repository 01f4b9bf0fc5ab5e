#pragma once
// What the heroes with a gun in slot 0 and fists in slot 1 share (the Scout, the Heavy):
// fist zones armed with the hero's damage times the class's factor, punches that open the
// first-person zone for a while, and weapon 0 at the start. A robot keeps weapon 0 and its
// fists stay unarmed. The end of any attack clip and any weapon switch close the fists.

#include "heroes/classes/melee_zones.h"
#include "heroes/hero_controller.h"

namespace skirmish {

class FistFighter : public HeroController {
 public:
  static constexpr int kGun = 0;
  static constexpr int kFists = 1;
  static constexpr float kFistOpenSeconds = 0.5f;

  void configure(ConfigReader& config) override;
  void awake() override;
  void StartRun() override;
  // The fists close before any switch: a copy's zone hangs under its body, where the
  // switch would not hide it.
  void SwitchWeapon(int index) override;
  // Whatever weapon is selected by now: a switch may have come before the clip's end.
  void _EndShoot() override;

  float timeShoot2 = 0.6f;  // seconds between punches
  Ref<GameObject> fistDamageFPS;
  Ref<GameObject> fistDamageTPS;

 protected:
  // `punchVariants`: the animator's "Random" picks one of 0 .. punchVariants - 1.
  FistFighter(float fistFactor, int punchVariants) : fistFactor_(fistFactor), punchVariants_(punchVariants) {}
  // The owner's punch: a random swing on the current animator, the first-person zone open
  // until `kFistOpenSeconds` after the latest punch.
  void punch();
  int randomPunch();

  MeleeZones fists_;

 private:
  float fistFactor_;
  int punchVariants_;
};

}  // namespace skirmish
