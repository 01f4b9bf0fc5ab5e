#pragma once
// The twin-stick test controller's ball: gone after `lifeTime` seconds or at its first
// collision.

#include "platform/engine.h"

namespace skirmish {

class Bullet : public Component {
 public:
  void configure(ConfigReader& config) override;
  void start() override;
  void onCollisionEnter(const Collision& collision) override;

  float lifeTime = 3.0f;
};

}  // namespace skirmish
