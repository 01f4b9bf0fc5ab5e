#include "heroes/smooth_rotation.h"

#include "common/math.h"

namespace skirmish {

float SmoothRotation::Update(float target, float smoothTime, float dt) {
  if (smoothTime <= 0.0f || dt <= 0.0f) {
    set(target);
    return current_;
  }
  // The target taken on the near side of the circle, then a damped spring towards it.
  const float goal = current_ + deltaAngle(current_, target);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current_ - goal;
  const float temp = (velocity_ + omega * change) * dt;
  velocity_ = (velocity_ - omega * temp) * decay;
  float next = goal + (change + temp) * decay;
  // No overshoot past the goal.
  if ((goal - current_ > 0.0f) == (next > goal)) {
    next = goal;
    velocity_ = 0.0f;
  }
  current_ = next;
  return current_;
}

}  // namespace skirmish
