/*
 * Holds a box's edge lengths and turns them, times the object's scale, into half extents; a 2-unit
 * edge at scale -3 gives 3.
 */
#include "platform/physics/box_collider.h"

#include "platform/engine/assets.h"

namespace skirmish {

void BoxCollider::setSize(const Vec3& size) {
  size_ = size;
  shapeChanged();
}

void BoxCollider::configure(ConfigReader& config) {
  Collider::configure(config);
  config.get("size", size_);
}

ColliderShape BoxCollider::shapeFor(const Vec3& scale) const {
  ColliderShape s;
  s.kind = ShapeKind::Box;
  s.halfExtents = glm::abs(size_ * scale) * 0.5f;
  return s;
}

}  // namespace skirmish
