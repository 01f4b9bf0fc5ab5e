#pragma once
// "CameraShake": shakes a camera through its animator's "CameraShakeTrigger". The arena
// scenes bind it to what should shake the view.
//
// Settings: {"type": "CameraShake", "CamerShakeAnimator": "CameraC"}.

#include "platform/engine.h"

namespace skirmish {

class Animator;

class CameraShake : public Component {
 public:
  void configure(ConfigReader& config) override;
  // "ShakeCamera".
  bool invokeMethod(std::string_view method) override;

  void ShakeCamera();

  Ref<Animator> CamerShakeAnimator;
};

}  // namespace skirmish
