/*
 * Decides which physics objects may touch and answers shape sweeps, by tying Bullet's objects to
 * the colliders and rigid bodies behind them. An object's user index tells whether its user
 * pointer is a Collider or a Rigidbody, so the index has to be read before the cast. One pair
 * rule, simulatedPair, serves both the broadphase filter, which picks the pairs to keep, and the
 * dispatcher, which picks those to simulate. Sweeps take another path: QueryFilter first judges a
 * whole object, then the collider that was hit.
 */
#include "platform/physics/bullet_scene.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"

namespace skirmish::detail {

namespace {
// Climbs from `o` through its parents, so `root` itself counts as inside.
bool inSubtree(const GameObject& o, const GameObject& root) {
  for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

// A bouncy ball bounces off a dead wall: the livelier surface decides (the library's
// default multiplies, so any surface of 0 would stop every bounce). The hook is the
// library's global: set once, as worlds on other threads step while a new scene starts.
void useLivelierRestitution() {
  static std::once_flag once;
  std::call_once(once, [] {
    gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
      return static_cast<btScalar>(std::max(a->getRestitution(), b->getRestitution()));
    };
  });
}

bool isDynamicBody(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyOwner && !o->isStaticOrKinematicObject();
}
}  // namespace

bool QueryFilter::accepts(const Collider& c) const {
  if (&c == self) return false;
  if (c.isTrigger() && !triggers) return false;
  if ((mask & layerBit(c.gameObject().layer())) == 0) return false;
  // Drops only the solid colliders of that body; its triggers can still pass when `triggers` is
  // set.
  if (body != nullptr && c.attachedRigidbody() == body && !c.isTrigger()) return false;
  if (hierarchy != nullptr && inSubtree(c.gameObject(), *hierarchy)) return false;
  if (self != nullptr && scene != nullptr && scene->isIgnored(*self, c)) return false;
  return true;
}

// A body passes as soon as one of its colliders does, so this is only a coarse test: the collider
// finally hit must go through accepts again, as sweep does.
bool QueryFilter::acceptsObject(const btCollisionObject* o) const {
  if (o->getUserIndex() == kColliderOwner) return accepts(*static_cast<const Collider*>(o->getUserPointer()));
  if (o->getUserIndex() == kBodyOwner) {
    for (const Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->binding_->children) {
      if (accepts(*c)) return true;
    }
  }
  return false;
}

// Bullet asks this for overlapping pairs at each step, while the broadphase filter is asked when a
// pair forms. A layer or ignore change therefore also stops a pair that is already cached.
// Bullet's own test comes second and drops pairs in which both objects sleep.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return scene_.simulatedPair(a, b) && btCollisionDispatcher::needsCollision(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const auto* x = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* y = static_cast<const btCollisionObject*>(b->m_clientObject);
  // Trigger pairs are kept for the overlap tests; the dispatcher never simulates them.
  return isTriggerObject(x) || isTriggerObject(y) || scene_.simulatedPair(x, y);
}

BulletScene::BulletScene(const LayerMatrix& matrix)
    : layers(matrix),
      dispatcher(&config, *this),
      triggerPairs(dispatcher),
      dynamics(&dispatcher, &broadphase, &solver, &config),
      pairFilter(*this) {
  // Bullet keeps the bare pointers, so the filter and the trigger callback must stay at their
  // addresses as long as `dynamics` uses them.
  dynamics.getPairCache()->setOverlapFilterCallback(&pairFilter);
  dynamics.getPairCache()->setInternalGhostPairCallback(&triggerPairs);
  useLivelierRestitution();
  // Poses change through us only; each change updates its own bounds.
  dynamics.setForceUpdateAllAabbs(false);
  // Without an owner, colliderOf gives null for this object and acceptsObject refuses it.
  queryObject.setUserIndex(kNoOwner);
}

BulletScene::~BulletScene() = default;

Collider* BulletScene::colliderOf(const btCollisionObject* o, int childIndex) {
  if (o == nullptr) return nullptr;
  if (o->getUserIndex() == kColliderOwner) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyOwner) {
    const auto& children = static_cast<const Rigidbody*>(o->getUserPointer())->binding_->children;
    if (children.empty()) return nullptr;
    // The order of `children` must match the child shapes of the body. With three children, index
    // 1 gives the second, while -1 or 3 falls back to the first.
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= children.size()) return children.front();
    return children[static_cast<std::size_t>(childIndex)];
  }
  return nullptr;
}

Rigidbody* BulletScene::bodyOf(const btCollisionObject* o) {
  return o != nullptr && o->getUserIndex() == kBodyOwner ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}

// A body answers with the layer of its own object, not of its colliders; QueryFilter reads the
// layer of each collider instead. -1 means no owner.
int BulletScene::layerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderOwner)
    return static_cast<const Collider*>(o->getUserPointer())->gameObject().layer();
  if (o->getUserIndex() == kBodyOwner) return static_cast<const Rigidbody*>(o->getUserPointer())->gameObject().layer();
  return -1;
}

bool BulletScene::simulatedPair(const btCollisionObject* a, const btCollisionObject* b) const {
  if (!isDynamicBody(a) && !isDynamicBody(b)) return false;
  // Triggers are tested by overlap, never simulated; a body without solid colliders
  // only integrates.
  for (const btCollisionObject* o : {a, b}) {
    if (o->getUserIndex() == kColliderOwner && static_cast<const Collider*>(o->getUserPointer())->isTrigger())
      return false;
    if (o->getUserIndex() == kBodyOwner &&
        static_cast<const Rigidbody*>(o->getUserPointer())->binding_->children.empty()) {
      return false;
    }
  }
  if (!layers.collides(layerOf(a), layerOf(b))) return false;
  if (!ignored.empty()) {
    // Gives a body's collider list, or null after storing the lone collider in `single`; the
    // checks below use the null to tell which one to read.
    auto childrenOf = [](const btCollisionObject* o, const Collider*& single) -> const std::vector<Collider*>* {
      if (o->getUserIndex() == kBodyOwner)
        return &static_cast<const Rigidbody*>(o->getUserPointer())->binding_->children;
      single = static_cast<const Collider*>(o->getUserPointer());
      return nullptr;
    };
    const Collider* singleA = nullptr;
    const Collider* singleB = nullptr;
    const auto* listA = childrenOf(a, singleA);
    const auto* listB = childrenOf(b, singleB);
    auto anyIgnored = [&](const Collider* ca) {
      if (listB == nullptr) return isIgnored(*ca, *singleB);
      return std::any_of(listB->begin(), listB->end(), [&](const Collider* cb) { return isIgnored(*ca, *cb); });
    };
    // One ignored combination switches off the whole pair: if a body has three colliders and one
    // of them ignores the other side, none of the three collides with it.
    if (listA == nullptr ? anyIgnored(singleA) : std::any_of(listA->begin(), listA->end(), anyIgnored)) return false;
  }
  return true;
}

// The order within a pair does not matter. A handle that yields null matches nothing, since the
// addresses compared are never null.
bool BulletScene::isIgnored(const Collider& a, const Collider& b) const {
  for (const IgnoredPair& p : ignored) {
    const Collider* x = p.a.get();
    const Collider* y = p.b.get();
    if ((x == &a && y == &b) || (x == &b && y == &a)) return true;
  }
  return false;
}

std::unique_ptr<btConvexShape> BulletScene::makeShape(const ColliderShape& s) {
  // Floor for radii and half extents, so a size of zero still makes a shape with some volume.
  constexpr float kMin = 0.001f;
  switch (s.kind) {
    case ShapeKind::Box:
      return std::make_unique<btBoxShape>(toBt(glm::max(s.halfExtents, Vec3(kMin))));
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.radius, kMin));
    case ShapeKind::Capsule: {
      const float r = std::max(s.radius, kMin);
      // `height` includes both caps, Bullet's value does not: height 2 with radius 0.5 leaves a
      // cylinder of 1, and height 0.8 would leave -0.2, so it becomes 0, a plain sphere.
      const float cylinder = std::max(s.height - 2.0f * r, 0.0f);
      if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(kMin);
}

// Holds rotation and center only; scale has to be in the shape's dimensions already.
btTransform BulletScene::shapePose(const Collider& c) {
  return btTransform(toBt(c.worldRotation()), toBt(c.worldCenter()));
}

// Finds the first accepted collider along the way from `from` to `to`. `hit` is written only when
// the result is true.
bool BulletScene::sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                        const QueryFilter& filter, SweepHit& hit) {
  struct Callback final : btCollisionWorld::ClosestConvexResultCallback {
    Callback(const QueryFilter& qf, const btVector3& a, const btVector3& b)
        : ClosestConvexResultCallback(a, b), filter(qf) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return filter.acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // For a compound shape Bullet reports the child's index in the triangle field; -1 lets
      // colliderOf choose the first child.
      const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = colliderOf(r.m_hitCollisionObject, child);
      // Returning the unchanged fraction discards this hit without shortening the sweep, so a
      // refused collider does not hide one behind it.
      if (c == nullptr || !filter.accepts(*c)) return m_closestHitFraction;
      collider = c;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const QueryFilter& filter;
    Collider* collider = nullptr;
  };
  // Compares squared length: a move shorter than 0.000001 units reports no hit, even if the shape
  // already overlaps something or only turns.
  if ((to.getOrigin() - from.getOrigin()).length2() < 1e-12f) return false;
  Callback cb(filter, from.getOrigin(), to.getOrigin());
  dynamics.convexSweepTest(&shape, from, to, cb, 0.0f);
  if (!cb.hasHit() || cb.collider == nullptr) return false;
  // The share of the way covered: 0.25 on a 4-unit sweep means contact after 1 unit.
  hit.fraction = cb.m_closestHitFraction;
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = toVec(cb.m_hitNormalWorld.normalized());
  hit.collider = cb.collider;
  return true;
}

}  // namespace skirmish::detail
