#pragma once
// Colliders: the shapes objects have in the physics world. A collider follows its object's
// world pose (position, rotation and scale); `center` offsets it in the object's frame.
// A collider under an enabled Rigidbody (on its object or a parent) moves with that body;
// one without is static geometry that game code may still move through its transform
// (it then sweeps, so a fast mover meets thin walls). Triggers never block anything; they
// report enter/stay/exit (see PhysicsWorld). The object's layer and tag are the collider's.

#include <cstdint>
#include <memory>

#include "common/math.h"
#include "platform/engine/game_object.h"

namespace skirmish {

class Rigidbody;
class PhysicsWorld;
class ContactEvents;
namespace detail {
struct ColliderBinding;
struct BulletScene;
class TriggerPairs;
}  // namespace detail

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape in world units with its object's scale applied, around the origin of
// the collider's own frame (object pose, then `center`).
struct ColliderShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;     // sphere and capsule
  float height = 2.0f;     // capsule: end to end, caps included (at least 2 × radius)
  int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // Offset of the shape in the object's frame, in the object's (unscaled) units.
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // How much of the speed into a contact comes back out of it, 0 (none, the default) to 1
  // (all). Two colliders that meet bounce by the larger of their values; a body bounces by
  // the largest value among its colliders.
  float bounciness() const { return bounciness_; }
  void setBounciness(float bounciness);

  // The enabled Rigidbody on this object or its nearest parent that has one; null for
  // static geometry. A CapsuleMover is never part of a body. Looked up again only after
  // the world's hierarchy changed.
  Rigidbody* attachedRigidbody() const;
  bool isMover() const { return isMover_; }
  // The shape, scaled, and where its frame is in the world.
  ColliderShape worldShape() const;
  Vec3 worldCenter() const;
  Quat worldRotation() const { return transform().rotation(); }
  // Whether the collider is in its world's physics scene now (enabled, active, and the
  // world has physics).
  bool inScene() const { return binding_ != nullptr; }

  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

 protected:
  // The shape in the collider's frame for the object's lossy scale.
  virtual ColliderShape shapeFor(const Vec3& scale) const = 0;
  // Subclasses call this after a size setting changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  friend class ContactEvents;
  friend struct detail::BulletScene;
  friend class detail::TriggerPairs;
  friend class CapsuleMover;

  Rigidbody* findAttachedRigidbody() const;

  Vec3 center_{0.0f};
  bool isTrigger_ = false;
  bool isMover_ = false;
  mutable Rigidbody* attachedBody_ = nullptr;
  mutable std::uint64_t attachedBodyRevision_ = 0;  // the world's hierarchy revision it was found at
  float bounciness_ = 0.0f;
  std::uint64_t serial_ = 0;  // registration order in the physics world; orders events
  std::unique_ptr<detail::ColliderBinding> binding_;
};

}  // namespace skirmish
