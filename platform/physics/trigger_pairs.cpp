#include "platform/physics/trigger_pairs.h"

#include <algorithm>

#include "platform/physics/bullet_scene.h"
#include "platform/physics/rigidbody.h"

namespace skirmish::detail {

namespace {
constexpr std::size_t kMaskBits = 64;

const Collider* colliderOwner(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderOwner ? static_cast<const Collider*>(o->getUserPointer()) : nullptr;
}
}  // namespace

std::uint32_t TriggerPairs::revisionOf(const btCollisionObject* o) {
  const Rigidbody* body = BulletScene::bodyOf(o);
  return body != nullptr ? body->binding_->revision : 0;
}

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
  Entry e;
  e.trigger = x;
  e.other = y;
  entries_.push_back(e);
  return nullptr;
}

void* TriggerPairs::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) {
  const auto* x = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* y = static_cast<const btCollisionObject*>(b->m_clientObject);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if ((e.trigger == x && e.other == y) || (e.trigger == y && e.other == x)) {
      entries_[i] = entries_.back();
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

bool TriggerPairs::stale(const Entry& e) {
  return !e.tested || !(e.trigger->getWorldTransform() == e.triggerPose) ||
         !(e.other->getWorldTransform() == e.otherPose) || revisionOf(e.other) != e.otherRevision;
}

void TriggerPairs::test(BulletScene& scene, Entry& e) {
  struct Callback final : btCollisionWorld::ContactResultCallback {
    Callback(BulletScene& s, Entry& entry, const QueryFilter& qf) : scene(s), e(entry), filter(qf) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper*, int, int index1) override {
      if (cp.getDistance() > 0.0f) return 0;
      const bool mineIsA = w0->getCollisionObject() == e.trigger;
      const int index = mineIsA ? index1 : index0;
      const std::size_t slot = childSlot(e.other, index);
      if (slot < kMaskBits) {
        e.overlapping |= std::uint64_t{1} << slot;
      } else if (Collider* c = BulletScene::colliderOf(e.other, index); c != nullptr && filter.accepts(*c)) {
        // Past the mask: reported as found, and the pair is tested again next step.
        wide = true;
        scene.events.addOverlap(*static_cast<Collider*>(e.trigger->getUserPointer()), *c);
      }
      return 0;
    }
    BulletScene& scene;
    Entry& e;
    const QueryFilter& filter;
    bool wide = false;
  };
  Collider& trigger = *static_cast<Collider*>(e.trigger->getUserPointer());
  const QueryFilter filter{&scene, scene.layers.collisionMask(trigger.gameObject().layer()), true, &trigger, nullptr,
                           nullptr};
  e.overlapping = 0;
  Callback cb(scene, e, filter);
  scene.dynamics.contactPairTest(e.trigger, e.other, cb);
  e.tested = !cb.wide;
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
      e.tested = false;
      continue;
    }
    if (stale(e)) test(scene, e);
    for (std::uint64_t bits = e.overlapping; bits != 0; bits &= bits - 1) {
      const int slot = __builtin_ctzll(bits);
      Collider* other = BulletScene::colliderOf(e.other, slot);
      if (other != nullptr && filter.accepts(*other)) scene.events.addOverlap(trigger, *other);
    }
  }
}

}  // namespace skirmish::detail
