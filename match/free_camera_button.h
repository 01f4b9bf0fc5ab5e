#pragma once
// "FreeCameraButton": the free-look button on a DragArea. Held, it frees the follow rig
// from the hero's heading, and dragging moves the button with the finger and turns the rig
// about the world's up axis; released, the button goes back and the rig takes the hero's
// heading again on the next frame.
//
// Settings: {"type": "FreeCameraButton", "cameraController": "CamOverview", "rotationSpeed": 0.3}
// (degrees per pixel of horizontal drag).

#include "platform/engine.h"

namespace skirmish {

class CameraController;

class FreeCameraButton : public Component {
 public:
  void configure(ConfigReader& config) override;
  void start() override;

  void PointerDown();
  void Drag(Vec2 delta);
  void PointerUp();

  Ref<CameraController> cameraController;
  float rotationSpeed = 0.3f;

 private:
  Vec3 defaultPos{0.0f};
};

}  // namespace skirmish
