/*
 * Keeps one entry for each broadphase pair that includes a trigger and turns the entries into
 * overlap events. The broadphase callbacks add and drop entries as bounds meet and part. Once the
 * poses are current, gather walks the entries, runs the narrow phase through test for those that
 * are stale, and reports the overlaps stored as bits. The bits hold geometry only; layers and
 * ignored pairs are asked anew on each gather, so they can change without a new test.
 */
#include "platform/physics/trigger_pairs.h"

#include <algorithm>

#include "platform/physics/bullet_scene.h"
#include "platform/physics/rigidbody.h"

namespace skirmish::detail {

namespace {
// The width of Entry::overlapping; child slots 0 to 63 have a bit there.
constexpr std::size_t kMaskBits = 64;

// The user index tells what the user pointer points to, so it must be checked before the cast;
// other owners give null.
const Collider* colliderOwner(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderOwner ? static_cast<const Collider*>(o->getUserPointer()) : nullptr;
}
}  // namespace

// Anything that is not part of a body gives 0, so for it only the poses decide whether a test is
// stale.
std::uint32_t TriggerPairs::revisionOf(const btCollisionObject* o) {
  const Rigidbody* body = BulletScene::bodyOf(o);
  return body != nullptr ? body->binding_->revision : 0;
}

// A standalone collider, a negative index or one past the body's children gives slot 0, so the
// result can be used as a shift count once it is below kMaskBits.
std::size_t TriggerPairs::childSlot(const btCollisionObject* o, int childIndex) {
  const Rigidbody* body = BulletScene::bodyOf(o);
  if (body == nullptr || childIndex < 0 || static_cast<std::size_t>(childIndex) >= body->binding_->children.size()) {
    return 0;
  }
  return static_cast<std::size_t>(childIndex);
}

bool isTriggerObject(const btCollisionObject* o) {
  const Collider* c = colliderOwner(o);
  return c != nullptr && c->isTrigger();
}

btBroadphasePair* TriggerPairs::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  auto* x = static_cast<btCollisionObject*>(a->m_clientObject);
  auto* y = static_cast<btCollisionObject*>(b->m_clientObject);
  const bool xTrigger = isTriggerObject(x);
  const bool yTrigger = isTriggerObject(y);
  if (!xTrigger && !yTrigger) return nullptr;
  // Two triggers: the one registered first tests the pair.
  if (!xTrigger || (yTrigger && colliderOwner(y)->serial_ < colliderOwner(x)->serial_)) std::swap(x, y);
  // The algorithm stays null and tested stays false, so the first test makes the one and fills in
  // the poses.
  Entry& e = entries_.emplace_back();
  e.trigger = x;
  e.other = y;
  e.manifold = std::make_unique<btPersistentManifold>(x, y, 0, gContactBreakingThreshold, gContactBreakingThreshold);
  return nullptr;
}

void* TriggerPairs::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) {
  const auto* x = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* y = static_cast<const btCollisionObject*>(b->m_clientObject);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // Adding may have swapped the two sides, so the pair is matched in either order.
    if ((e.trigger == x && e.other == y) || (e.trigger == y && e.other == x)) {
      // The algorithm is a raw pointer, so it must be given back before the last entry is moved
      // over this one.
      release(entries_[i]);
      entries_[i] = std::move(entries_.back());
      entries_.pop_back();
      break;
    }
  }
  return nullptr;
}

void TriggerPairs::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [o](const Entry& e) { return e.trigger == o || e.other == o; }),
      entries_.end());
}

// Poses are compared exactly, so even the smallest move causes a new test. The revision covers a
// body whose colliders changed while it stood still.
bool TriggerPairs::stale(const Entry& e) {
  return !e.tested || !(e.trigger->getWorldTransform() == e.triggerPose) ||
         !(e.other->getWorldTransform() == e.otherPose) || revisionOf(e.other) != e.otherRevision;
}

// Reports what the scene's contact-point callbacks would: the distance of each contact and
// the other side's collider index, with the same algorithm and inputs.
struct TriggerPairs::Result final : btManifoldResult {
  Result(BulletScene& s, Entry& entry, const QueryFilter& qf, const btCollisionObjectWrapper* a,
         const btCollisionObjectWrapper* b)
      : btManifoldResult(a, b), scene(s), e(entry), filter(qf) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar distance) override {
    // A positive distance is a gap between the shapes; exact touching, at 0, counts as an overlap.
    if (distance > 0.0f) return;
    // An algorithm may take the two objects in swapped order, so the side that is not the trigger
    // supplies the child index.
    const int index = m_body0Wrap->getCollisionObject() == e.trigger ? m_index1 : m_index0;
    const std::size_t slot = childSlot(e.other, index);
    if (slot < kMaskBits) {
      // Set without asking the filter, because gather asks it for each bit on each step. Child 5
      // sets the value 32, and several contacts on one child set the same bit.
      e.overlapping |= std::uint64_t{1} << slot;
    } else if (Collider* c = BulletScene::colliderOf(e.other, index); c != nullptr && filter.accepts(*c)) {
      // Past the mask: reported as found, and the pair is tested again next step.
      wide = true;
      scene.events.addOverlap(*static_cast<Collider*>(e.trigger->getUserPointer()), *c);
    }
  }
  BulletScene& scene;
  Entry& e;
  const QueryFilter& filter;
  bool wide = false;
};

TriggerPairs::~TriggerPairs() {
  for (Entry& e : entries_) release(e);
}

// The algorithm was built in memory owned by the dispatcher, so its destructor is called by hand
// and the memory handed back; a plain delete would not match. The dispatcher must therefore
// outlive these entries. Clearing the pointer makes a second call harmless.
void TriggerPairs::release(Entry& e) {
  if (e.algorithm == nullptr) return;
  e.algorithm->~btCollisionAlgorithm();
  dispatcher_.freeCollisionAlgorithm(e.algorithm);
  e.algorithm = nullptr;
}

void TriggerPairs::test(BulletScene& scene, Entry& e) {
  Collider& trigger = *static_cast<Collider*>(e.trigger->getUserPointer());
  const QueryFilter filter{&scene, scene.layers.collisionMask(trigger.gameObject().layer()), true, &trigger, nullptr,
                           nullptr};
  const btCollisionObjectWrapper a(nullptr, e.trigger->getCollisionShape(), e.trigger, e.trigger->getWorldTransform(),
                                   -1, -1);
  const btCollisionObjectWrapper b(nullptr, e.other->getCollisionShape(), e.other, e.other->getWorldTransform(), -1,
                                   -1);
  // The limits the dispatcher would give a fresh manifold of the pair (a body's grow with
  // its shape).
  const bool relative =
      (dispatcher_.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0;
  e.manifold->setContactBreakingThreshold(
      relative ? btMin(e.trigger->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                       e.other->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
               : gContactBreakingThreshold);
  e.manifold->setContactProcessingThreshold(
      btMin(e.trigger->getContactProcessingThreshold(), e.other->getContactProcessingThreshold()));
  // Made on the first test and reused afterwards. It keeps a pointer to the entry's manifold,
  // which lives on the heap, so the pointer holds when entries_ grows and moves its entries.
  if (e.algorithm == nullptr)
    e.algorithm = dispatcher_.findAlgorithm(&a, &b, e.manifold.get(), BT_CLOSEST_POINT_ALGORITHMS);
  // Results only add bits, so children that have left would stay set without this reset.
  e.overlapping = 0;
  Result result(scene, e, filter, &a, &b);
  if (e.algorithm != nullptr) e.algorithm->processCollision(&a, &b, scene.dynamics.getDispatchInfo(), &result);
  e.manifold->clearManifold();
  // Children past the mask were reported during the test and stored nowhere, so leaving tested
  // false makes the next gather find them again.
  e.tested = !result.wide;
  // Records what this result was computed from; stale compares against these values.
  e.triggerPose = e.trigger->getWorldTransform();
  e.otherPose = e.other->getWorldTransform();
  e.otherRevision = revisionOf(e.other);
}

void TriggerPairs::gather(BulletScene& scene) {
  for (Entry& e : entries_) {
    Collider& trigger = *static_cast<Collider*>(e.trigger->getUserPointer());
    const QueryFilter filter{&scene, scene.layers.collisionMask(trigger.gameObject().layer()), true, &trigger, nullptr,
                             nullptr};
    // Layers and ignored pairs may change while nothing moves: what the filter refuses now
    // is neither tested nor reported.
    if (!filter.acceptsObject(e.other)) {
      // Drops the stored result, so a pair that is accepted again is tested afresh even if neither
      // side has moved.
      e.tested = false;
      continue;
    }
    if (stale(e)) test(scene, e);
    // Each round clears the lowest set bit: 10 (binary 1010) gives slot 1, then 8 gives slot 3,
    // then 0 ends the loop.
    for (std::uint64_t bits = e.overlapping; bits != 0; bits &= bits - 1) {
      const int slot = __builtin_ctzll(bits);
      Collider* other = BulletScene::colliderOf(e.other, slot);
      // acceptsObject judged the object as a whole; each collider of a body still has to pass by
      // itself.
      if (other != nullptr && filter.accepts(*other)) scene.events.addOverlap(trigger, *other);
    }
  }
}

}  // namespace skirmish::detail
