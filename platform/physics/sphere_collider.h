#pragma once

#include "platform/physics/collider.h"

namespace skirmish {

// Scene type "SphereCollider" {center, radius, isTrigger}. A non-uniform scale uses its
// largest axis.
class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  void configure(ConfigReader& config) override;

 protected:
  ColliderShape shapeFor(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace skirmish
