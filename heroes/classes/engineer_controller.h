#pragma once
// The Engineer: a gun (weapon 1) and a wrench (weapon 0) whose swings build and repair
// his sentry; the ultimate places a new sentry 3 units ahead of him, on the ground.

#include "heroes/classes/melee_zones.h"
#include "heroes/hero_controller.h"

namespace skirmish {

class Damage;
class Sentry;

class EngineerController : public HeroController {
 public:
  static constexpr const char* kSentryResource = "Characters/Robot/EngineerTurret";
  static constexpr float kSentryAhead = 3.0f;    // units in front of the Engineer
  static constexpr float kGroundSearch = 10.0f;  // units down from there
  static constexpr float kSentryLift = 0.28f;    // above the ground that was hit
  static constexpr float kGunDamageFactor = 3.0f;

  void configure(ConfigReader& config) override;
  void awake() override;

  void StartRun() override;
  void Fire() override;
  void _Shoot() override;
  void _EndShoot() override;
  // The wrench closes before any switch: a copy's zone hangs under its body, where the
  // switch would not hide it.
  void SwitchWeapon(int index) override;
  // Places a sentry (owner only); a spot without ground hands the ultimate back at once.
  void Ultimate() override;

  Ref<Damage> damageManager;     // the third-person wrench zone
  Ref<Damage> damageManagerFPS;  // the first-person wrench zone
  Ref<Sentry> turret;            // the newest sentry; older ones stay until destroyed
  Ref<GameObject> wrenchFPS;
  float timeSwing = 0.5f;
  float timeShot2 = 0.25f;
  TemplateRef bullet2;

 private:
  void fireGun();
  void swingWrench();
  bool placeSentry();
  float now() const;

  MeleeZones wrench_;
};

}  // namespace skirmish
