#pragma once
// The Scout: a quick gun with a clip, and fists. The double jump lives in the movement.

#include "heroes/character_controller_m.h"

namespace skirmish {

class ScoutController : public CharacterControllerM {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  void StartRun() override;
  void _Shoot() override;
  void Fire() override;
  void _EndShoot() override;
  void Ultimate() override;

  float timeShoot2 = 0.6f;  // seconds between punches
  Ref<GameObject> fistDamageFPS;
  Ref<GameObject> fistDamageTPS;

  static constexpr float kFistFactor = 0.5f;
  static constexpr float kFistOpenSeconds = 0.5f;

 private:
  void punch();
  void shootGun();
  void launch(GameObject& muzzle, bool flash);
  Routine CloseFistFPS();

  Ref<Damage> fistTPS;
  Ref<Damage> fistFPS;
  RoutineHandle fistTimer_;
};

}  // namespace skirmish
