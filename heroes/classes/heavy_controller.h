#pragma once
// The Heavy: a spinning gun that fires from its muzzles in turn while the button is held,
// with a spin-up and a spin-down sound, and fists. No clip, no reload.

#include <string>
#include <vector>

#include "heroes/character_controller_m.h"

namespace skirmish {

class HeavyController : public CharacterControllerM {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  void StartRun() override;
  void _Shoot() override;
  void UITouchFireDown() override;
  void UITouchFireUp() override;
  void Fire() override;
  void _EndShoot() override;
  void Ultimate() override;
  // Switching away while the gun spins ends the spin, as releasing fire would.
  void SwitchWeapon(int index) override;

  std::vector<Ref<GameObject>> shotPointsFPS;  // the first-person muzzles, fired in turn
  std::string spin;  // spin-up, when fire goes down with the gun
  std::string end;   // spin-down, when it goes up
  float timeShoot2 = 0.8f;  // seconds between punches
  Ref<GameObject> fistDamageFPS;
  Ref<GameObject> fistDamageTPS;

  static constexpr float kFistFactor = 6.0f;
  static constexpr float kFistOpenSeconds = 0.5f;

 private:
  void punch();
  void launch(GameObject& muzzle);
  // The next muzzle of `muzzles`, each list wrapped on its own (they may differ in length).
  GameObject* nextMuzzle(const std::vector<Ref<GameObject>>& muzzles);
  void endSpin();
  Routine CloseFistFPS();

  Ref<Damage> fistTPS;
  Ref<Damage> fistFPS;
  Ref<Damage> bulletDamage;  // the record of the latest shot
  RoutineHandle fistTimer_;
  bool spinning_ = false;
};

}  // namespace skirmish
