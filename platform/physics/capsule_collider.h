#pragma once

#include "platform/physics/collider.h"

namespace skirmish {

// Axis of a capsule in its object's frame.
enum class CapsuleDirection : int { X = 0, Y = 1, Z = 2 };

// The scaled capsule of a radius and an end-to-end height along one axis of the object.
ColliderShape capsuleShape(float radius, float height, int direction, const Vec3& scale);

// Scene type "CapsuleCollider" {center, radius, height, direction: 0|1|2, isTrigger}.
// A height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  int direction() const { return direction_; }
  void setDirection(CapsuleDirection direction);
  void configure(ConfigReader& config) override;

 protected:
  ColliderShape shapeFor(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace skirmish
