#pragma once
// "CameraFollow": a camera that trails its target over the ground at its own height, each
// physics step a tenth of the way to the point `ZOffset` behind (or ahead of) it on z.
//
// Settings: {"type": "CameraFollow", "target": "Cart", "ZOffset": -8}.

#include "platform/engine.h"

namespace skirmish {

class CameraFollow : public Component {
 public:
  static constexpr float kShare = 0.1f;

  void configure(ConfigReader& config) override;
  void fixedUpdate() override;

  Ref<GameObject> target;
  float ZOffset = 0.0f;
};

}  // namespace skirmish
