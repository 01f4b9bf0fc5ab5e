/*
 * Turns a capsule's local radius, height and axis into a shape in world units. Each setter stores
 * its value before calling shapeChanged, so whatever reads the shape from there sees the new size.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>

#include "platform/engine/assets.h"

namespace skirmish {

ColliderShape capsuleShape(float radius, float height, int direction, const Vec3& scale) {
  const Vec3 s = glm::abs(scale);
  const int axis = std::clamp(direction, 0, 2);
  // A capsule stays round, so the larger scale across the axis sets the radius: radius 0.5 on axis
  // 1 at scale (2, 3, 1) gives 1.
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  ColliderShape shape;
  shape.kind = ShapeKind::Capsule;
  shape.direction = axis;
  shape.radius = std::abs(radius) * across;
  shape.height = std::max(std::abs(height) * s[axis], 2.0f * shape.radius);
  return shape;
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection direction) {
  direction_ = static_cast<int>(direction);
  shapeChanged();
}

void CapsuleCollider::configure(ConfigReader& config) {
  Collider::configure(config);
  config.get("radius", radius_);
  config.get("height", height_);
  config.get("direction", direction_);
  if (radius_ < 0.0f) config.fail("radius", "must be 0 or more");
  // Checked here because capsuleShape would quietly clamp 3 to 2.
  if (direction_ < 0 || direction_ > 2) config.fail("direction", "must be 0 (x), 1 (y) or 2 (z)");
}

ColliderShape CapsuleCollider::shapeFor(const Vec3& scale) const {
  return capsuleShape(radius_, height_, direction_, scale);
}

}  // namespace skirmish
