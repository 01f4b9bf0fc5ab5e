/*
 * Reads and checks a view's settings, and enters or leaves the world's CameraOrder as the
 * component is enabled or disabled. In a world without that system both hooks do nothing.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/world.h"
#include "platform/render/active_camera.h"

namespace skirmish {

void Camera::configure(ConfigReader& config) {
  Component::configure(config);
  // Read into a local so the range check sees the configured value; setFieldOfView would clamp 200
  // to 179 and hide the mistake.
  float fov = fieldOfView_;
  config.get("fieldOfView", fov);
  config.get("nearClip", nearClip_);
  config.get("farClip", farClip_);
  if (!(fov >= kMinFieldOfView && fov <= kMaxFieldOfView)) config.fail("fieldOfView", "must be 1 to 179 degrees");
  if (!(nearClip_ > 0.0f && farClip_ > nearClip_)) config.fail("nearClip", "needs 0 < nearClip < farClip");
  setFieldOfView(fov);
}

void Camera::onEnable() {
  if (CameraOrder* order = world().system<CameraOrder>()) order->add(*this);
}

void Camera::onDisable() {
  if (CameraOrder* order = world().system<CameraOrder>()) order->remove(*this);
}

void Camera::setFieldOfView(float degrees) {
  // std::clamp would let NaN through, so the old value is kept instead.
  if (!std::isfinite(degrees)) return;
  fieldOfView_ = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

}  // namespace skirmish
