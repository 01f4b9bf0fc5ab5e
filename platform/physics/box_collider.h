#pragma once

#include "platform/physics/collider.h"

namespace skirmish {

// Scene type "BoxCollider" {center, size, isTrigger}.
class BoxCollider final : public Collider {
 public:
  // Full edge lengths in the object's units; negative values count as their size.
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size);
  void configure(ConfigReader& config) override;

 protected:
  ColliderShape shapeFor(const Vec3& scale) const override;

 private:
  Vec3 size_{1.0f};
};

}  // namespace skirmish
