#pragma once
// The sentry's health. A new sentry is an empty kit (health 0) that its team's Engineers
// build up with wrench hits, one stage per hit (six stages: 0 the kit, 5 the finished
// sentry); enemies shoot it down. Only the owning client (the one that placed it) takes
// hits and decides the death; it tells the copies, and removes the sentry 5 s after it
// dies. Damage to a sentry is credited to the attacker; a destroyed sentry counts as no
// kill.
// A teammate's hit repairs only when what hit carries the wrench's `canFix`, whatever
// weapon the Engineer holds by then.

#include <string>
#include <vector>

#include "heroes/health_controller.h"

namespace skirmish {

class Collider;
class Damage;
class Sentry;
class MeshMaterials;
class NetworkView;
class DamageReceiver;

class SentryHealth : public HealthController {
 public:
  static constexpr int kStages = 6;
  static constexpr float kRemoveAfter = 5.0f;  // seconds from death to removal

  void configure(ConfigReader& config) override;
  void awake() override;

  // Binds the sentry and its health to its Engineer and starts it as an empty kit. Runs
  // once; a repeat (a buffered message) only binds again.
  void SetupSentry(Character& engineer);
  // The copy's half of the last wrench hit: bound to that Engineer, aiming, ready; a copy
  // that has not seen the build (a late joiner) shows the finished sentry at full health.
  void BuildCompleted(Character& engineer);
  void StartRun() override;
  void TakeHit(const Damage& damage) override;
  void TakeDamage(float damage, int otherCharacterID) override;
  void Death(int killerCharacterID) override;

  bool setUp() const { return setUp_; }
  // How far the build is: the highest stage shown (0 the kit .. 5 finished).
  int stage() const;

  Ref<Sentry> turretController;
  std::vector<Ref<GameObject>> components;  // the build stages
  std::vector<Ref<Collider>> boxColliders;
  Ref<MeshMaterials> mesh;
  Ref<MeshMaterials> mesh1;
  Ref<MeshMaterials> mesh2;
  std::string blueTeam;
  std::vector<std::string> matMesh1;
  std::vector<std::string> matMesh2;
  Ref<skirmish::DamageReceiver> takeDamage;

 private:
  bool mine() const;
  bool matchOver() const;
  Character* engineer() const;
  bool repairs(const Character* attacker) const;
  void hurt(float damage, int attackerID, const Character* attacker);
  void repair(float amount, Character& by);
  bool advanceBuild(Character& by);
  bool shown(int stage) const;
  void show(int stage, bool on);
  void complete(Character& by);
  void showFinished();
  void paintTeam();
  Routine RemoveLater();

  Ref<NetworkView> view_;
  bool hitCanFix_ = false;  // the hit being taken is the wrench's
  bool setUp_ = false;
};

}  // namespace skirmish
