#pragma once
// The Spy: a knife (weapon 0) and a revolver (weapon 1); his ultimate makes him invisible
// for 10 s, or until anything hits him. His own client shows him in `throwMaterials`,
// every other client (and a bot anywhere) in `botThrowMaterial`. While invisible he is
// held to the knife, and target finders skip him (`HealthController::hided`).

#include <string>
#include <vector>

#include "heroes/classes/melee_zones.h"
#include "heroes/hero_controller.h"

namespace skirmish {

class HealthController;
class MeshMaterials;

class SpyController : public HeroController {
 public:
  static constexpr int kKnife = 0;
  static constexpr int kGun = 1;
  static constexpr float kGunFactor = 0.75f;       // on CharacterStat.damage
  static constexpr float kTick = 0.1f;             // seconds between checks of the invisibility's time
  static constexpr float kKnifeCloseEarly = 0.1f;  // the first-person knife closes before the next stab

  void configure(ConfigReader& config) override;
  void awake() override;

  void StartRun() override;
  void Fire() override;
  void _Shoot() override;
  void _EndShoot() override;
  // Invisibility, when the ultimate is ready, the Spy alive and the match running; before
  // the battle a dance instead.
  void Ultimate() override;
  // Ends the invisibility (its time is up, or a hit); nothing while visible.
  void FinishUltimate() override;
  // While invisible, or without two first-person weapons, only selects the knife.
  void SwitchWeapon(int index) override;
  // The invisibility as other clients show it (RPC_SpyUltimate).
  void SpyTPSUltimate(bool state);

  bool invisible() const { return ultimated; }

  Ref<Damage> damageManager;                // the third-person knife zone
  Ref<Damage> damageFPS;                    // the first-person knife zone (on `knifeFPS`)
  std::vector<std::string> throwMaterials;  // the Spy's own look while invisible
  std::string botThrowMaterial;             // the look others (and bots) show
  Ref<GameObject> knifeFPS;
  Ref<MeshMaterials> FPSSkin;  // the first-person arms
  float timeShot2 = 0.6f;      // seconds between revolver shots
  TemplateRef bullet2;         // the revolver's shot

 private:
  bool matchRunning() const;
  HealthController* health() const;
  // The invisible look on body, worn items and (unless a robot) weapons; hides the
  // overhead display when asked.
  void wearInvisible(const std::vector<std::string>& look, bool hideOverhead);
  void wearOwnLook();
  void showWornItems(bool on);
  // The overhead display, never over a dead hero or a ghost.
  void showOverhead(bool on);
  Routine Invisibility();

  std::vector<std::string> defaultMaterials;
  std::vector<std::string> FPSMaterials;
  std::vector<std::string> weaponMaterial0;
  std::vector<std::string> weaponMaterial1;
  std::vector<std::string> botThrowSet_;  // `botThrowMaterial` as a set
  Ref<MeshMaterials> weapon0Skin;
  Ref<MeshMaterials> weapon1Mesh;
  bool ultimated = false;
  float timeUltimate = 10.0f;
  float currentTimeUltimate = 0.0f;
  RoutineHandle invisibility_;
  MeleeZones knives_;
};

}  // namespace skirmish
