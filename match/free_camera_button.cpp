/*
 * Turns one drag into two effects, a button that follows the finger and a camera rig that turns,
 * with the rig's freeCamera flag raised from press to release. The resting position recorded in
 * start is what PointerUp restores, so start has to run before the first release.
 */
#include "match/free_camera_button.h"

#include "match/camera_controller.h"
#include "platform/ui.h"

namespace skirmish {

void FreeCameraButton::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("cameraController", cameraController, true);
  config.get("rotationSpeed", rotationSpeed);
}

void FreeCameraButton::start() {
  defaultPos = transform().localPosition();
  if (ui::DragArea* area = gameObject().getComponent<ui::DragArea>()) {
    area->onPointerDown.addListener([this](Vec2) { PointerDown(); });
    area->onDrag.addListener([this](Vec2 delta) { Drag(delta); });
    area->onPointerUp.addListener([this](Vec2) { PointerUp(); });
  }
}

void FreeCameraButton::PointerDown() {
  if (CameraController* rig = cameraController.get()) rig->freeCamera = true;
}

void FreeCameraButton::Drag(Vec2 delta) {
  transform().setLocalPosition(transform().localPosition() + Vec3(delta, 0.0f));
  // Vertical motion moves just the button: at the default speed a drag of (10, 5) turns the rig by
  // 3 degrees.
  if (CameraController* rig = cameraController.get())
    rig->transform().rotate(kUp, delta.x * rotationSpeed, Space::World);
}

void FreeCameraButton::PointerUp() {
  if (CameraController* rig = cameraController.get()) rig->freeCamera = false;
  transform().setLocalPosition(defaultPos);
}

}  // namespace skirmish
