/*
 * Moves the third-person rig in lateUpdate in two stages: the root closes in on the target, then
 * the holder cameraC shifts along its local z when something blocks the line from cameraChild to
 * the hero. One factor per frame drives both glides.
 */
#include "match/camera_controller.h"

#include <cmath>

#include "platform/physics.h"

namespace skirmish {

void CameraController::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.object("cameraChild", cameraChild);
  config.object("cameraC", cameraC);
  config.object("cameraH", cameraH);
  int mask = static_cast<int>(layerMask);
  config.get("layerMask", mask);
  layerMask = static_cast<LayerMask>(mask);
  if ((layerMask & layerBit(kHeroLayer)) != 0) config.fail("layerMask", "must not hold the Hero layer (11)");
  if (!std::isfinite(speed) || speed < 0.0f) config.fail("speed", "must be a number of at least 0");
}

// At speed 5 a frame of 0.02 s gives 0.1. The clamp keeps a long frame, such as 0.5 s with 2.5,
// from overshooting the target.
float CameraController::followFactor() const { return clampf(speed * world().time().deltaTime, 0.0f, 1.0f); }

void CameraController::SetCamH(const Quat& rotation) {
  if (GameObject* pivot = cameraH.get()) pivot->transform().setLocalRotation(rotation);
}

void CameraController::lateUpdate() {
  const GameObject* target = targetLook.get();
  if (target == nullptr) return;
  const float t = followFactor();
  transform().setPosition(slerpVector(transform().position(), target->transform().position(), t));
  if (!freeCamera) transform().setRotation(target->transform().rotation());
  // Comes last, because the line of sight should start from where the rig stands after this
  // frame's move and turn.
  keepInView(target->transform().position() + kUp * kLookHeight, t);
}

// A wall between camera and hero puts the camera in front of it at once; a clear view
// lets it glide back to its rest place.
void CameraController::keepInView(const Vec3& target, float t) {
  GameObject* holder = cameraC.get();
  const GameObject* from = cameraChild.get();
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (holder == nullptr || from == nullptr || physics == nullptr) return;
  RaycastHit hit;
  const Vec3 origin = from->transform().position();
  if (physics->linecast(origin, target, hit, layerMask)) {
    // A hit 4 units along the line puts the holder at z = 4 + 3 = 7.
    holder->transform().setLocalPosition(Vec3(0.0f, 0.0f, glm::length(hit.point - origin) + kBlockedOffset));
    return;
  }
  // This is the holder's current place; it glides toward the local origin, so at t = 0.1 a z of 7
  // becomes 6.3.
  const Vec3 rest = holder->transform().localPosition();
  holder->transform().setLocalPosition(rest - rest * t);
}

}  // namespace skirmish
