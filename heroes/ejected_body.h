#pragma once
// The body that falls out when a hero is ejected: thrown backwards on start, it drops
// and plays its death once it hits something, and is gone after a few seconds.
// "CharacterDropController" {animator, mBody}.

#include "platform/engine.h"

namespace skirmish {

class Animator;
class Rigidbody;

class EjectedBody : public Component {
 public:
  static constexpr float kPush = 10000.0f;
  static constexpr float kLifeSeconds = 5.0f;

  void configure(ConfigReader& config) override;
  void start() override;
  void onCollisionEnter(const Collision& collision) override;

  Ref<Animator> animator;
  Ref<Rigidbody> mBody;

 private:
  bool death_ = false;
};

}  // namespace skirmish
