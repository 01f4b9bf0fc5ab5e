#pragma once
// "Camera": a view into the world from its object's pose (looking along its forward axis).
// The renderer draws through `activeCamera` (active_camera.h): the camera enabled last.
//
// Settings: {"type": "Camera", "fieldOfView": 60, "nearClip": 0.1, "farClip": 1000}

#include "platform/engine/component.h"

namespace skirmish {

class Camera final : public Component {
 public:
  static constexpr float kMinFieldOfView = 1.0f;
  static constexpr float kMaxFieldOfView = 179.0f;

  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

  // The vertical field of view in degrees, within [kMinFieldOfView, kMaxFieldOfView];
  // a zoom narrows it. Values outside are clamped; a value that is not finite is ignored.
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees);
  // Distances in world units from the camera to the nearest and farthest drawn points
  // (0 < near < far).
  float nearClip() const { return nearClip_; }
  float farClip() const { return farClip_; }

 private:
  float fieldOfView_ = 60.0f;
  float nearClip_ = 0.1f;
  float farClip_ = 1000.0f;
};

}  // namespace skirmish
