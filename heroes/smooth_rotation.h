#pragma once
// An angle that follows a target with critically damped smoothing, wrapping at ±180°.

namespace skirmish {

class SmoothRotation {
 public:
  explicit SmoothRotation(float angle = 0.0f) : current_(angle) {}

  // Moves towards `target` (degrees) over about `smoothTime` seconds of `dt` and returns
  // the new angle. A non-positive smooth time snaps.
  float Update(float target, float smoothTime, float dt);
  float current() const { return current_; }
  void set(float angle) {
    current_ = angle;
    velocity_ = 0.0f;
  }

 private:
  float current_ = 0.0f;
  float velocity_ = 0.0f;
};

}  // namespace skirmish
