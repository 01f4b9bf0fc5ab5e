#pragma once
// The sentry's aiming and firing. Switched on when the build completes. Only the owning
// client (the one that placed it) detects enemies, turns the head and decides to fire;
// its head's yaw rides on the sentry's network view, so every copy faces the same way and
// fires its own visual shot on RPC_Shoot. The copy's shot on a victim's owning client is
// the one that hurts, and every shot carries the Engineer as its attacker.

#include <array>
#include <string>
#include <vector>

#include "common/rate_window.h"
#include "platform/engine.h"

namespace skirmish {

class Animator;
class AudioSource;
class Character;
class Collider;
class HealthController;
class NetworkView;
class SphereCollider;
class SentryHealth;

class Sentry : public Component {
 public:
  // A copy makes at most this many shots a second, however many messages arrive.
  static constexpr int kCopyShotsPerSecond = 20;

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  // The gun animator's "_Shoot" event.
  bool invokeMethod(std::string_view method) override;

  // One shot: the owner tells the copies, every client makes its projectile.
  void _Shoot();
  // A copy's shot (RPC_Shoot), within the per-second bound.
  void CopyShoot();
  // Empties the enemy list and lets the sphere detect everything inside afresh.
  void ResetEnemies();
  bool mine() const;

  Ref<Character> character;  // the Engineer; may leave the match before the sentry goes
  Ref<GameObject> topTurret;
  float speedRotate = 120.0f;  // degrees per second
  std::vector<Ref<HealthController>> enemies;
  Ref<SphereCollider> sphereCollider;
  Ref<Animator> gunAnimator;
  std::vector<Ref<GameObject>> shootPoints;
  TemplateRef bulletPrefap;
  float damage = 8.0f;
  bool death = false;
  bool realdy = false;
  Ref<SentryHealth> turretHealthController;
  Ref<AudioSource> audioSource;
  std::string shootSound;
  Ref<NetworkView> view;

 private:
  Routine Aiming();
  HealthController* liveTarget() const;
  bool enemyOf(const HealthController& health) const;
  void turnHead(float dt);
  void lookTowards(const Vec3& point);
  void setShooting(bool on);
  void lookIdle();
  void shareYaw();
  static bool detectable(const Collider& other);

  std::array<Vec3, 4> targetLookArows{};
  Vec3 target{0.0f};
  float defaultSpeedRota = 120.0f;
  Quat targetRotate{1.0f, 0.0f, 0.0f, 0.0f};
  float stopTime = 0.0f;
  bool shooting = false;
  int nextShootPoint = 0;
  bool resetting_ = false;
  RateWindow copyShots_{kCopyShotsPerSecond};
};

}  // namespace skirmish
