/*
 * Turns drags on the view's drag area into a yaw of the offset object, which is straightened
 * whenever the component is enabled.
 */
#include "match/camera_overview_rotate.h"

#include "platform/ui.h"

namespace skirmish {

void CameraOverviewRotate::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("offset", offset, true);
  config.get("speedRota", speedRota);
}

void CameraOverviewRotate::awake() {
  if (ui::DragArea* area = gameObject().getComponent<ui::DragArea>()) {
    area->onDrag.addListener([this](Vec2 delta) { Drag(delta); });
  }
}

void CameraOverviewRotate::onEnable() {
  if (GameObject* o = offset.get()) o->transform().setLocalRotation(kIdentityRotation);
}

// Only the horizontal part counts: 100 pixels at 0.3 turn the offset by 30 degrees.
void CameraOverviewRotate::Drag(Vec2 delta) {
  if (GameObject* o = offset.get()) o->transform().rotate(kUp, delta.x * speedRota, Space::World);
}

}  // namespace skirmish
