#pragma once
// The physics world of one game world: a Bullet dynamics world stepped by the world's
// fixed step. Each step, in the frame order of world.h:
//   physicsStep:      colliders and kinematic bodies take their objects' poses, the
//                     simulation advances one fixed step, dynamic bodies write their poses
//                     back, and contacts and trigger overlaps are gathered;
//   (fixedUpdate calls of the components)
//   afterPhysicsStep: onTriggerEnter/Stay/Exit and onCollisionEnter, in a fixed order
//                     (by collider registration), so a run repeats for a given input.
// Contact calls go to every enabled component of the collider's object and, when the
// collider sits on a child of its Rigidbody, of the body's object too.
//
// Triggers: enter on the first step two colliders overlap (also when one was created,
// shown or enabled inside the other), stay on every later step, exit on the first step
// they no longer overlap. A collider that is disabled, hidden or destroyed while inside
// gives its exit calls at once (both sides, while both still exist). Switching a trigger
// off and on reports everything inside again.
// Collisions: enter when two solid colliders start touching, where one is a dynamic body
// or was moved (by its transform or as a kinematic body) since the last step; a moved
// collider sweeps from its last pose, so a fast shot meets a thin wall.
//
// Queries read the poses of the last step plus what was created or moved through the
// character mover since; `syncTransforms` brings in transforms moved by game code.

#include <limits>
#include <memory>
#include <vector>

#include "common/math.h"
#include "platform/engine/world.h"
#include "platform/physics/layer_matrix.h"

namespace skirmish {

class Collider;
class Rigidbody;
namespace detail {
struct BulletScene;
}

// What a contact call carries. Pointers are valid during the call only; keep handles.
struct Collision {
  Collider* collider = nullptr;    // the other collider (never null)
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
  Vec3 point{0.0f};                // first contact point, world space
  Vec3 normal{0.0f};               // surface normal of the other collider, towards this one
  GameObject& gameObject() const;  // the other collider's object
  Transform& transform() const;
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // surface normal at the hit, towards the ray's origin side
  float distance = 0.0f;
  Collider* collider = nullptr;  // valid until it is destroyed; keep a Ref<Collider> longer
  GameObject& gameObject() const;
  Transform& transform() const;
  Rigidbody* rigidbody() const;
};

constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class PhysicsWorld final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "physics"; }
  // Gravity defaults to 9.81 units/s² down.
  PhysicsWorld(World& world, LayerMatrix layers);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }
  const LayerMatrix& layers() const { return layers_; }
  // Changes apply from the next step (and to queries at once).
  void setLayersIgnored(int a, int b, bool ignored) { layers_.setIgnored(a, b, ignored); }
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& gravity);

  // Contacts, trigger calls and mover blocking between two colliders are skipped while
  // ignored. For colliders of one compound body, the body's simulated contacts with the
  // other collider are skipped. Destroying either ends the entry.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isIgnored(const Collider& a, const Collider& b) const;

  // --- queries. Each sees enabled colliders on active objects whose layer is in `mask`;
  // triggers only when asked. No allocation unless an output vector must grow.

  // First hit along a ray from `origin` in `direction` (need not be unit length; zero
  // finds nothing) up to `maxDistance` units. A ray starting inside a collider does not
  // hit that collider. Cost: one broadphase walk.
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;
  // First hit on the segment from `from` to `to`.
  bool linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Ignore) const;
  bool linecast(const Vec3& from, const Vec3& to, LayerMask mask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Ignore) const;
  // Whether a sphere touches any collider.
  bool checkSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::Ignore) const;
  // Colliders touching a sphere, written over `out` (cleared first; its capacity is
  // reused). Order: nearest first by the distance from `center` to the collider's
  // surface (0 for a collider holding the centre), ties in registration order, so the
  // first entry is the nearest collider. Returns the count.
  std::size_t overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::Ignore) const;

  // Brings colliders and kinematic bodies to their transforms now (each step does this
  // by itself). Moves made this way still sweep at the next step.
  void syncTransforms();

  // --- WorldSystem
  void physicsStep(float dt) override;
  void afterPhysicsStep() override;
  void sceneUnloading() override;

  // Engine side: colliders and bodies join and leave as they are enabled and disabled.
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void colliderShapeChanged(Collider& collider);
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  void bodySettingsChanged(Rigidbody& body);
  detail::BulletScene& scene() const { return *scene_; }

 private:
  void bindCollider(Collider& collider);
  void unbindCollider(Collider& collider);
  void rebuildBody(Rigidbody& body);
  void rebindSubtree(GameObject& root);
  void syncPoses();
  void writeBackBodies();
  void gatherContacts();
  void gatherTriggers();

  World& world_;
  LayerMatrix layers_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::unique_ptr<detail::BulletScene> scene_;
  std::uint64_t nextSerial_ = 1;
};

// Adds a physics world to `world`, with the layer matrix of assets/physics/layers.json
// when the world's assets have one (a bad file is logged and the defaults used).
PhysicsWorld& addPhysics(World& world);
// "BoxCollider", "SphereCollider", "CapsuleCollider", "Rigidbody", "CharacterController".
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace skirmish
