#pragma once
// The Pyro: flame zones that hurt on every physics step while they overlap an enemy and
// set him on fire. The owner's first-person zone is open while fire is held; every copy's
// third-person zone opens on the shot message and closes with the attack animation.

#include "heroes/hero_controller.h"

namespace skirmish {

class CharacterMovement;

class PyroController : public HeroController {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  // An open third-person flame turns about its nozzle with the aim pitch, as shots do.
  void update() override;

  void StartRun() override;
  void _Shoot() override;
  void UITouchFireDown() override;
  void UITouchFireUp() override;
  void _EndShoot() override;
  void Ultimate() override;

  Ref<Damage> bulletFPS;  // the first-person flame zone
  Ref<Damage> bulletTPS;  // the third-person flame zone

 private:
  Damage* flameInView() const;

  static constexpr float kDamageDivisor = 15.0f;  // per physics step of overlap

 private:
  Ref<CharacterMovement> movement_;
  Vec3 flameRest_{0.0f};  // the third-person flame's level place: its nozzle is below x, y
};

}  // namespace skirmish
