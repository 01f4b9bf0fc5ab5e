#pragma once
// The Pyro: flame zones that hurt on every physics step while they overlap an enemy and
// set him on fire. The owner's first-person zone is open while fire is held; every copy's
// third-person zone opens on the shot message and closes with the attack animation.

#include "heroes/hero_controller.h"

namespace skirmish {

class PyroController : public HeroController {
 public:
  void configure(ConfigReader& config) override;

  void StartRun() override;
  void _Shoot() override;
  void UITouchFireDown() override;
  void UITouchFireUp() override;
  void _EndShoot() override;
  void Ultimate() override;

  Ref<Damage> bulletFPS;  // the first-person flame zone
  Ref<Damage> bulletTPS;  // the third-person flame zone

  static constexpr float kDamageDivisor = 15.0f;  // per physics step of overlap
};

}  // namespace skirmish
