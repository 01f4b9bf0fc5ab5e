/*
 * Eases a camera after its target in fixedUpdate, so its pace follows the physics step and not the
 * frame rate.
 */
#include "match/camera_follow.h"

namespace skirmish {

void CameraFollow::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("target", target);
  config.get("ZOffset", ZOffset);
}

void CameraFollow::fixedUpdate() {
  const GameObject* t = target.get();
  if (t == nullptr) return;
  const Vec3 at = transform().position();
  // Taking y from the camera leaves no height to close. A gap of 10 units shrinks to 9, then 8.1.
  const Vec3 goal(t->transform().position().x, at.y, t->transform().position().z + ZOffset);
  transform().setPosition(at + (goal - at) * kShare);
}

}  // namespace skirmish
