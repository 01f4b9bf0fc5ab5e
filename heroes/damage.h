#pragma once
// What anything that hurts carries: its attacker and the amount per hit. The collider's
// tag says how it hits: "Bullet" once per entry, "ThrowFire" on every physics step.

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class Character;

class Damage : public Component {
 public:
  void configure(ConfigReader& config) override;

  // Names the attacker when the shot is made; the id stays with the shot even if the
  // attacker's hero goes before it lands.
  void SetAttacker(Character& attacker);
  PlayerId attackerID() const { return attackerID_; }

  Ref<Character> character;
  float damage = 0.0f;
  bool canFix = false;  // the Engineer's wrench

 private:
  PlayerId attackerID_ = kNoPlayer;
};

}  // namespace skirmish
