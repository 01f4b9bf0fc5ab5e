/*
 * Supplies the radius of a sphere collider, from code or scene data, and scales it into a shape.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>

#include "platform/engine/assets.h"

namespace skirmish {

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void SphereCollider::configure(ConfigReader& config) {
  Collider::configure(config);
  config.get("radius", radius_);
  if (radius_ < 0.0f) config.fail("radius", "must be 0 or more");
}

ColliderShape SphereCollider::shapeFor(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  ColliderShape shape;
  shape.kind = ShapeKind::Sphere;
  // A mirrored scale counts by its size: radius 0.5 under scale (1, -3, 2) gives 1.5.
  shape.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
  return shape;
}

}  // namespace skirmish
