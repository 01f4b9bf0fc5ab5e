/*
 * Fires an animator trigger to shake the camera, called either directly or by method name through
 * invokeMethod.
 */
#include "match/camera_shake.h"

#include "platform/animation.h"

namespace skirmish {

void CameraShake::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("CamerShakeAnimator", CamerShakeAnimator, true);
}

bool CameraShake::invokeMethod(std::string_view method) {
  // False tells the caller that this component does not know the name.
  if (method != "ShakeCamera") return false;
  ShakeCamera();
  return true;
}

void CameraShake::ShakeCamera() {
  if (Animator* a = CamerShakeAnimator.get()) a->setTrigger("CameraShakeTrigger");
}

}  // namespace skirmish
