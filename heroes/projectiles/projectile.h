#pragma once
// A straight-flying shot, or a rocket that explodes where it strikes. Every client flies
// its own copy; none is synchronised. It hurts only through its Damage, read by the
// damage receiver it enters, which is switched on where the victim is owned.

#include "platform/engine.h"

namespace skirmish {

class Damage;
struct Collision;

class Projectile : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;
  void onCollisionEnter(const Collision& collision) override;

  // A muzzle flash that follows the weapon for `timeVFX` seconds.
  void SpawnMuzzle(GameObject& shotPoint);

  float speed = 0.0f;
  float timeLife = 5.0f;
  TemplateRef muzzlePrefab;
  TemplateRef hitPrefab;
  float timeVFX = 1.0f;
  float timeTouchTakeDamage = 0.1f;
  Ref<Damage> damageManager;
  bool isRocket = false;
  float radius = 50.0f;

  bool collided() const { return collided_; }

 private:
  Vec3 direction() const;
  void impact(GameObject& touched, const Vec3& point, const Quat& facing);
  void explode(const Vec3& point, const Quat& facing);
  void liftShooter();

  bool collided_ = false;
};

}  // namespace skirmish
