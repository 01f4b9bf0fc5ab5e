#pragma once
// Bullet objects behind colliders and bodies. Internal to the physics layer: only its
// .cpp files include Bullet.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>

#include "common/math.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_events.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/trigger_pairs.h"

namespace skirmish {
class PhysicsWorld;
}

namespace skirmish::detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What a Bullet object's user pointer names (its user index says which).
enum OwnerKind : int { kNoOwner = 0, kColliderOwner = 1, kBodyOwner = 2 };

struct ColliderBinding {
  std::unique_ptr<btConvexShape> shape;               // in the collider's frame, scaled
  std::unique_ptr<btCollisionObject> object;          // standalone colliders only
  Rigidbody* body = nullptr;                          // set when the shape is a child of a body
  Vec3 scale{1.0f};                                   // the scale the shape was made for
  btTransform pose = btTransform::getIdentity();      // world pose of the shape
  btTransform stepPose = btTransform::getIdentity();  // pose at the last step
  // The world's pose clock when the step last looked at the transform: before the
  // simulation (every collider) and after it (triggers and body children).
  std::uint64_t syncedAt = 0;
  std::uint64_t writtenAt = 0;
};

struct BodyBinding {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> children;  // index = child index in the compound
  btTransform stepPose = btTransform::getIdentity();
  Vec3 writtenPosition{0.0f};  // the pose last written to the transform
  Quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t revision = 0;  // bumped when its colliders move inside it
};

// Which colliders a query or a sweep may meet.
struct QueryFilter {
  const struct BulletScene* scene = nullptr;
  LayerMask mask = kAllLayers;
  bool triggers = false;
  const Collider* self = nullptr;         // never met; ignore-pairs with it apply
  const Rigidbody* body = nullptr;        // colliders of this body are never met
  const GameObject* hierarchy = nullptr;  // colliders in this subtree are never met
  bool accepts(const Collider& c) const;
  bool acceptsObject(const btCollisionObject* o) const;
};

class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, const BulletScene& scene)
      : btCollisionDispatcher(config), scene_(scene) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  const BulletScene& scene_;
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const BulletScene& scene) : scene_(scene) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  const BulletScene& scene_;
};

struct IgnoredPair {
  Ref<Collider> a;
  Ref<Collider> b;
};

struct BulletScene {
  explicit BulletScene(const LayerMatrix& layers);
  ~BulletScene();

  // First, so every Bullet object of the scene comes from the same heap.
  struct MemoryInstalled {
    MemoryInstalled() { useBulletMemory(); }
  } memory;
  const LayerMatrix& layers;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  TriggerPairs triggerPairs;  // outlives the broadphase, which reports to it
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
  PairFilter pairFilter;
  std::vector<Collider*> colliders;  // in the scene, by serial
  std::vector<Rigidbody*> bodies;    // in the scene, in order of joining
  std::vector<IgnoredPair> ignored;
  ContactEvents events;

  // The collider behind a Bullet object (for a body: its child `childIndex`, or the first
  // child when out of range); null for none.
  static Collider* colliderOf(const btCollisionObject* o, int childIndex);
  static Rigidbody* bodyOf(const btCollisionObject* o);
  static int layerOf(const btCollisionObject* o);
  // Two objects the simulation should collide (a dynamic body and a solid other).
  bool simulatedPair(const btCollisionObject* a, const btCollisionObject* b) const;
  bool isIgnored(const Collider& a, const Collider& b) const;

  static std::unique_ptr<btConvexShape> makeShape(const ColliderShape& shape);
  // World pose of a collider's shape frame, from its transform.
  static btTransform shapePose(const Collider& c);

  struct SweepHit {
    float fraction = 1.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // of the surface met, towards the moving shape
    Collider* collider = nullptr;
  };
  // First collider met by `shape` moving from `from` to `to`.
  bool sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to, const QueryFilter& filter,
             SweepHit& hit);
  // Calls f(Collider& trigger) for every trigger that `filter` accepts and that the shape
  // enters on its way from `from` to `to`, up to `maxFraction` of the way (one it starts in
  // is not entered).
  template <class F>
  void sweepTriggers(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                     const QueryFilter& filter, float maxFraction, F&& f);
  // Calls f(Collider& other, float distance, const Vec3& point, const Vec3& normalOnShape)
  // for every contact of `shape` at `pose` (distance < 0: penetration depth). `self`, when
  // given, is the Bullet object already in the scene that is being tested.
  template <class F>
  void contacts(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter, F&& f,
                btCollisionObject* self = nullptr);

  btCollisionObject queryObject;  // stand-in for shapes tested outside the scene
  btSphereShape querySphere{1.0f};
  struct Nearest {
    Collider* collider;
    float distance;
  };
  std::vector<Nearest> nearestScratch;
};

template <class F>
void BulletScene::sweepTriggers(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                const QueryFilter& filter, float maxFraction, F&& f) {
  struct Callback final : btCollisionWorld::ConvexResultCallback {
    Callback(const QueryFilter& qf, float most, F& fn) : filter(qf), maxFraction(most), onTrigger(fn) {}
    // Only triggers are reported, so solid objects on the way are never cast against.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return isTriggerObject(o) && filter.acceptsObject(o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = colliderOf(r.m_hitCollisionObject, child);
      if (c != nullptr && c->isTrigger() && filter.accepts(*c) && r.m_hitFraction > 0.0f &&
          r.m_hitFraction <= maxFraction) {
        onTrigger(*c);
      }
      return 1.0f;  // every trigger on the way, not just the nearest
    }
    const QueryFilter& filter;
    float maxFraction;
    F& onTrigger;
  };
  if ((to.getOrigin() - from.getOrigin()).length2() < 1e-12f) return;
  Callback cb(filter, maxFraction, f);
  dynamics.convexSweepTest(&shape, from, to, cb, 0.0f);
}

template <class F>
void BulletScene::contacts(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter, F&& f,
                           btCollisionObject* self) {
  struct Callback final : btCollisionWorld::ContactResultCallback {
    Callback(const QueryFilter& qf, const btCollisionObject* me, F& fn) : filter(qf), object(me), onContact(fn) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return filter.acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      const bool mineIsA = w0->getCollisionObject() == object;
      const btCollisionObject* other = mineIsA ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = colliderOf(other, mineIsA ? index1 : index0);
      if (c == nullptr || !filter.accepts(*c)) return 0;
      const btVector3 n = mineIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      const btVector3 p = mineIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
      onContact(*c, cp.getDistance(), toVec(p), toVec(n));
      return 0;
    }
    const QueryFilter& filter;
    const btCollisionObject* object;
    F& onContact;
  };
  btCollisionObject* tested = self;
  if (tested == nullptr) {
    queryObject.setCollisionShape(const_cast<btConvexShape*>(&shape));
    queryObject.setWorldTransform(pose);
    tested = &queryObject;
  }
  Callback cb(filter, tested, f);
  dynamics.contactTest(tested, cb);
}

}  // namespace skirmish::detail
