#pragma once
// "CameraOverviewRotate": on the third-person view's drag area. Each time the area shows,
// the overview offset starts straight; a horizontal drag turns it about the world's up axis.
//
// Settings: {"type": "CameraOverviewRotate", "offset": "CamOverview/CamH/Offset", "speedRota": 0.3}
// (degrees per pixel).

#include "platform/engine.h"

namespace skirmish {

class CameraOverviewRotate : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void onEnable() override;

  void Drag(Vec2 delta);

  Ref<GameObject> offset;
  float speedRota = 0.3f;
};

}  // namespace skirmish
