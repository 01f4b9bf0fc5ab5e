/*
 * Holds the settings colliders share and links a collider to its world's physics system: enabling
 * adds it, disabling removes it, and setters report changes through shapeChanged. The owning body
 * is looked up through the parents and cached until the hierarchy revision changes.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace skirmish {

// Defined here, where bullet_scene.h completes ColliderBinding: the unique_ptr member cannot
// delete an incomplete type.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::setCenter(const Vec3& center) {
  center_ = center;
  shapeChanged();
}

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  const std::uint64_t revision = world().hierarchyRevision();
  if (attachedBodyRevision_ != revision) {
    attachedBody_ = findAttachedRigidbody();
    attachedBodyRevision_ = revision;
  }
  return attachedBody_;
}

Rigidbody* Collider::findAttachedRigidbody() const {
  if (isMover_) return nullptr;
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (Rigidbody* body = t->gameObject().getComponent<Rigidbody>()) {
      // The nearest Rigidbody ends the search even when disabled, so the collider is not handed to
      // a body higher up.
      return body->isActiveAndEnabled() ? body : nullptr;
    }
  }
  return nullptr;
}

ColliderShape Collider::worldShape() const { return shapeFor(transform().lossyScale()); }

Vec3 Collider::worldCenter() const {
  const Transform& t = transform();
  // Scaled, then rotated, then moved: center (0, 1, 0) at scale 2 lies 2 units along the object's
  // own Y axis.
  return t.position() + t.rotation() * (center_ * t.lossyScale());
}

void Collider::setBounciness(float bounciness) {
  // NaN would pass through clamp unchanged, so it becomes 0, as infinity does.
  bounciness = std::isfinite(bounciness) ? std::clamp(bounciness, 0.0f, 1.0f) : 0.0f;
  if (bounciness_ == bounciness) return;
  bounciness_ = bounciness;
  shapeChanged();
}

void Collider::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("center", center_);
  config.get("isTrigger", isTrigger_);
  float bounciness = 0.0f;
  config.get("bounciness", bounciness);
  bounciness_ = std::isfinite(bounciness) ? std::clamp(bounciness, 0.0f, 1.0f) : 0.0f;
}

void Collider::onEnable() {
  if (auto* physics = world().system<PhysicsWorld>()) physics->addCollider(*this);
}

void Collider::onDisable() {
  if (auto* physics = world().system<PhysicsWorld>()) physics->removeCollider(*this);
}

void Collider::shapeChanged() {
  // Outside the scene there is nothing to update; the setter has only stored its value.
  if (binding_ == nullptr) return;
  if (auto* physics = world().system<PhysicsWorld>()) physics->colliderShapeChanged(*this);
}

}  // namespace skirmish
