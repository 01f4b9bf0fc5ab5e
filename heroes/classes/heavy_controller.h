#pragma once
// The Heavy: a spinning gun that fires from its muzzles in turn while the button is held,
// with a spin-up and a spin-down sound, and fists. No clip, no reload.

#include <string>
#include <vector>

#include "heroes/classes/fist_fighter.h"

namespace skirmish {

class HeavyController : public FistFighter {
 public:
  static constexpr float kFistFactor = 6.0f;

  static constexpr int kPunchVariants = 3;  // "Random" 0..2

  HeavyController() : FistFighter(kFistFactor, kPunchVariants) {}

  void configure(ConfigReader& config) override;
  void _Shoot() override;
  void UITouchFireDown() override;
  void UITouchFireUp() override;
  void Fire() override;
  void Ultimate() override;
  // Switching away while the gun spins ends the spin, as releasing fire would.
  void SwitchWeapon(int index) override;

  std::vector<Ref<GameObject>> shotPointsFPS;  // the first-person muzzles, fired in turn
  std::string spin;                            // spin-up, when fire goes down with the gun
  std::string end;                             // spin-down, when it goes up

 private:
  void launch(GameObject& muzzle);
  // The next muzzle of `muzzles`, each list wrapped on its own (they may differ in length).
  GameObject* nextMuzzle(const std::vector<Ref<GameObject>>& muzzles);
  void endSpin();

  bool spinning_ = false;
};

}  // namespace skirmish
