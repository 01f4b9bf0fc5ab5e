#pragma once
// The Demoman's grenade: a rigid body that bounces off walls and allies and explodes on
// the first enemy it touches or when its 3 s fuse runs out, once.

#include "platform/engine.h"

namespace skirmish {

class Character;
class Collider;
class Damage;
class Rigidbody;

class Grenade : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void onTriggerEnter(Collider& other) override;

  void SetupNade(Character& thrower, float damage);
  bool exploded() const { return exed_; }

  Ref<Rigidbody> body;
  float force = 10.0f;
  Ref<Character> character;
  Ref<GameObject> explosion;
  Ref<GameObject> nade;
  Ref<Damage> damageManager;
  Ref<GameObject> colliderDamage;
  Ref<Collider> capsule;
  Ref<Collider> sphereCollider;

 private:
  Routine Fuse();
  Routine Blast();
  void Explode();

  bool exed_ = false;
};

}  // namespace skirmish
