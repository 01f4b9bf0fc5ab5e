#pragma once
// "CameraController": the third-person follow rig (the overview camera's root). After each
// frame's updates it glides toward the hero it follows, takes the hero's heading unless
// the player turns it by hand (`freeCamera`), and pulls the camera in front of whatever
// hides the hero from it, easing back once the view is clear. Without a target it stays
// where it is.
//
// Settings: {"type": "CameraController", "speed": 8, "cameraChild": "CamH/Offset/CameraChild",
// "cameraC": "CamH/Offset/CameraChild/CameraC", "cameraH": "CamH", "layerMask": 512}; a
// mask holding the Hero layer (11) is a load error (the hero would hide itself).

#include "platform/engine.h"
#include "platform/physics/layer_matrix.h"

namespace skirmish {

class CameraController : public Component {
 public:
  static constexpr int kHeroLayer = 11;
  // How far above the hero's feet the view aims, and how far in front of a blocking
  // point the camera holder is put.
  static constexpr float kLookHeight = 2.0f;
  static constexpr float kBlockedOffset = 3.0f;

  void configure(ConfigReader& config) override;
  void lateUpdate() override;

  void SetCamH(const Quat& rotation);
  // The interpolation factor of this frame: speed x frame time, within 0..1.
  float followFactor() const;

  Ref<GameObject> targetLook;
  float speed = 5.0f;
  Ref<GameObject> cameraChild;
  Ref<GameObject> cameraC;
  Ref<GameObject> cameraH;
  LayerMask layerMask = 0;
  bool freeCamera = false;

 private:
  void keepInView(const Vec3& target, float t);
};

}  // namespace skirmish
