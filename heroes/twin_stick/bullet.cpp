/*
 * Schedules the ball's removal when it starts, and removes it sooner if it hits something first.
 */
#include "heroes/twin_stick/bullet.h"

namespace skirmish {

void Bullet::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("lifeTime", lifeTime);
}

void Bullet::start() { world().destroy(gameObject(), lifeTime); }

void Bullet::onCollisionEnter(const Collision& collision) {
  (void)collision;
  world().destroy(gameObject());
}

}  // namespace skirmish
