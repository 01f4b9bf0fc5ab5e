#pragma once
// Trigger overlaps kept per broadphase pair. The broadphase adds a pair when the bounds of a
// trigger and another object meet and drops it when they part; a pair is tested again only
// when either side moved or changed shape since its last test, so a trigger resting on
// static geometry costs nothing after its first step. Each pair is tested once, from the
// side of the trigger registered first, by a narrow-phase algorithm kept with the pair
// (made when the pair appears), so a step allocates nothing. Internal to the physics layer.

#include <btBulletCollisionCommon.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace skirmish::detail {

struct BulletScene;

// Whether a Bullet object is a standalone trigger collider.
bool isTriggerObject(const btCollisionObject* o);

class TriggerPairs final : public btOverlappingPairCallback {
 public:
  explicit TriggerPairs(btCollisionDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  ~TriggerPairs() override;
  TriggerPairs(const TriggerPairs&) = delete;
  TriggerPairs& operator=(const TriggerPairs&) = delete;

  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

  // Reports every trigger overlap at the scene's current poses to its contact events.
  void gather(BulletScene& scene);
  std::size_t size() const { return entries_.size(); }

 private:
  // One trigger against one object; for a body, each of its colliders is a bit.
  struct Entry {
    btCollisionObject* trigger = nullptr;
    btCollisionObject* other = nullptr;
    bool tested = false;
    btTransform triggerPose = btTransform::getIdentity();
    btTransform otherPose = btTransform::getIdentity();
    std::uint32_t otherRevision = 0;
    std::uint64_t overlapping = 0;  // bit i: the other's collider i overlaps
    btCollisionAlgorithm* algorithm = nullptr;
    // The algorithm's contact store (it reports straight to us, so it stays empty); ours
    // rather than the dispatcher's, so the simulation's manifolds keep their order.
    std::unique_ptr<btPersistentManifold> manifold;
  };
  struct Result;

  static std::uint32_t revisionOf(const btCollisionObject* o);
  // The child index `BulletScene::colliderOf` resolves a reported index to.
  static std::size_t childSlot(const btCollisionObject* o, int childIndex);
  static bool stale(const Entry& e);
  void test(BulletScene& scene, Entry& e);
  void release(Entry& e);

  btCollisionDispatcher& dispatcher_;
  std::vector<Entry> entries_;
};

}  // namespace skirmish::detail
