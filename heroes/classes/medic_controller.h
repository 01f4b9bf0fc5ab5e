#pragma once
// The Medic: a heal beam (weapon 0) that locks onto a teammate in front of him and heals
// him every frame it is held, and a gun (weapon 1). The heal is decided on the Medic's
// owning client; the healed hero's owner applies the same step to its own copy, and every
// other client follows the reported health.

#include <array>
#include <string>
#include <vector>

#include "common/rate_window.h"
#include "heroes/hero_controller.h"

namespace skirmish {

class BeamEffect;
class HealthController;

class MedicController : public HeroController {
 public:
  static constexpr int kBeam = 0;
  static constexpr int kGun = 1;
  static constexpr float kLockRange = 30.0f;    // units: a new target is nearer than this
  static constexpr float kKeepRange = 35.0f;    // units: a locked target is kept nearer than this
  static constexpr float kConeDegrees = 30.0f;  // either way of the Medic's forward axis
  static constexpr float kGunFactor = 3.0f;     // on CharacterStat.damage, in every view
  static constexpr float kAboveTarget = 2.0f;   // the beam ends this far above the target's feet
  static constexpr float kFreeReach = 8.0f;     // the beam's length with nobody to heal
  static constexpr int kFirstPerson = 0;
  static constexpr int kThirdPerson = 1;
  static constexpr int kHealStepsPerSecond = 60;  // one a frame at 60 frames a second

  void configure(ConfigReader& config) override;

  void StartRun() override;
  void UITouchFireDown() override;
  void UITouchFireUp() override;
  void Fire() override;
  void _Shoot() override;
  void _EndShoot() override;
  void Ultimate() override;
  // A switch away from the beam while it is held switches it off on every client.
  void SwitchWeapon(int index) override;

  // The first hero in roster order that is not this Medic, alive, on his team, nearer than
  // `kLockRange` and within `kConeDegrees` of his forward axis; a Medic who is no ghost
  // never picks a ghost. Sets `target` (cleared when none qualifies).
  void GetTarget();
  // Whether a locked target is kept this frame (alive, present, nearer than `kKeepRange`,
  // within the cone); without one, looks for one and reports none for this frame.
  bool CheckTarget();
  // The third-person beam on a copy (RPC_MedicMedigun).
  void SetMedicgunTPSState(bool state);
  // The beam's target on a copy and its reported health (RPC_SetMedicTarget). A hero that
  // is gone, dead or an enemy of the Medic is no target and is not healed. On the healed
  // hero's owning client the heal is one step on its own health; elsewhere the health
  // takes the reported value, within [0, maxHealth]. A negative id clears the target.
  // The owner heals at most `kHealStepsPerSecond` steps a second from one Medic, however
  // many words arrive.
  void SetTargetMedicgun(int characterID, float currentHealth);

  // Whether this client shows a beam: the owner's while fire is held, a copy's while told.
  bool beaming() const { return beaming_ || !OffMedicgun; }

  Ref<Damage> bulletFPS;  // the first-person zone; no rule of the Medic opens it
  TemplateRef bullet2;    // the gun's shot
  Ref<Character> target;  // the hero being healed, or none
  std::vector<std::string> medicGunRed;
  std::vector<std::string> medicGunBlue;
  std::array<Ref<BeamEffect>, 2> medigunLineRender;  // first person, third person

 private:
  bool qualifies(const Character& other, float range) const;
  void fireGun(float now);
  void fireBeam();
  // The point `kFreeReach` along the beam's own forward axis.
  Vec3 freeEnd(const BeamEffect* beam) const;
  Vec3 beamEnd(const BeamEffect* beam) const;
  void switchBeamOn();
  void switchBeamOff();
  Routine FollowTarget();

  Ref<HealthController> targetHealth;
  bool OffMedicgun = true;                     // the third-person beam of a copy is off
  bool beaming_ = false;                       // the owner holds fire with the beam
  RoutineHandle follow_;                       // the copy's beam following its target
  RateWindow healSteps_{kHealStepsPerSecond};  // the heals this copy's words make here
};

}  // namespace skirmish
