/*
 * Keeps a world's enabled cameras in a list and answers with its last entry, or null when the
 * world has no such list.
 */
#include "platform/render/active_camera.h"

#include <algorithm>
#include <memory>

namespace skirmish {

void CameraOrder::add(Camera& camera) {
  // Erasing first moves a camera that is added again to the end instead of listing it twice.
  std::erase(cameras_, &camera);
  cameras_.push_back(&camera);
}

void CameraOrder::remove(Camera& camera) { std::erase(cameras_, &camera); }

CameraOrder& addCameraOrder(World& world) {
  if (CameraOrder* existing = world.system<CameraOrder>()) return *existing;
  return world.addSystem(std::make_unique<CameraOrder>());
}

Camera* activeCamera(World& world) {
  const CameraOrder* order = world.system<CameraOrder>();
  return order != nullptr ? order->last() : nullptr;
}

}  // namespace skirmish
