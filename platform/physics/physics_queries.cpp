/*
 * Answers ray, line and sphere queries against the Bullet scene. Each query turns its mask and
 * trigger choice into a filter, runs a Bullet test and maps the results back to colliders; the
 * line forms and the short ray form all end in the full raycast. No transforms are synced here, so
 * a collider moved since the last sync is still found at its old pose. The sphere queries share
 * one sphere shape in the scene, and overlapSphere a scratch list too, so they must not run at the
 * same time although they are const.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/physics_world.h"

namespace skirmish {

using detail::toBt;
using detail::toVec;

namespace {
// Rays far beyond any arena stay finite for Bullet.
constexpr float kLongestRay = 1.0e5f;

// Filters in two stages: needsCollision drops whole Bullet objects early, and addSingleResult then
// checks the exact collider, which for a compound is known only once a child is hit.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const detail::QueryFilter& qf, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), filter(qf) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // A ray that starts inside a shape does not hit it.
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    // For a compound shape Bullet passes the child's index in m_triangleIndex; -1 means that no
    // child was named.
    const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = detail::BulletScene::colliderOf(r.m_collisionObject, child);
    // Returning the unchanged fraction discards this hit without shortening the ray, so shapes
    // behind it can still be found.
    if (c == nullptr || !filter.accepts(*c)) return m_closestHitFraction;
    // The base class shortens the ray to this hit, so a later accepted one is no farther away and
    // rightly replaces the collider.
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  // Held by reference, so the filter must outlive the callback.
  const detail::QueryFilter& filter;
  Collider* collider = nullptr;
};
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) const {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
  const float reach = std::min(maxDistance, kLongestRay);
  // The direction need not be a unit vector: (0, 0, 2) with a reach of 10 ends 10 units along z,
  // not 20.
  const Vec3 end = origin + direction / length * reach;
  detail::QueryFilter filter{scene_.get(), mask, triggers == QueryTriggers::Collide, nullptr, nullptr, nullptr};
  RayCallback cb(filter, toBt(origin), toBt(end));
  scene_->dynamics.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
  // On a miss `hit` is left as the caller passed it.
  if (!cb.hasHit() || cb.collider == nullptr) return false;
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = glm::normalize(toVec(cb.m_hitNormalWorld));
  // The fraction is a share of the clamped ray: 0.25 of a reach of 10 gives a distance of 2.5.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.collider = cb.collider;
  return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) const {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask,
                            QueryTriggers triggers) const {
  // Equal end points give a zero direction, which raycast answers with false.
  return raycast(from, to - from, hit, glm::length(to - from), mask, triggers);
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, LayerMask mask, QueryTriggers triggers) const {
  RaycastHit hit;
  return linecast(from, to, hit, mask, triggers);
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) const {
  if (!(radius >= 0.0f)) return false;
  detail::BulletScene& s = *scene_;
  // A radius of 0 is allowed and acts as a tiny probe; the floor keeps the shape from shrinking to
  // nothing.
  s.querySphere.setUnscaledRadius(std::max(radius, 0.001f));
  detail::QueryFilter filter{&s, mask, triggers == QueryTriggers::Collide, nullptr, nullptr, nullptr};
  bool found = false;
  // The contact test can also report shapes at a small positive distance, so only touching or
  // penetrating ones count.
  s.contacts(s.querySphere, btTransform(btQuaternion::getIdentity(), toBt(center)), filter,
             [&](Collider&, float distance, const Vec3&, const Vec3&) { found = found || distance <= 0.0f; });
  return found;
}

std::size_t PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                        QueryTriggers triggers) const {
  out.clear();
  if (!(radius >= 0.0f)) return 0;
  detail::BulletScene& s = *scene_;
  s.querySphere.setUnscaledRadius(std::max(radius, 0.001f));
  detail::QueryFilter filter{&s, mask, triggers == QueryTriggers::Collide, nullptr, nullptr, nullptr};
  auto& nearest = s.nearestScratch;
  nearest.clear();
  s.contacts(s.querySphere, btTransform(btQuaternion::getIdentity(), toBt(center)), filter,
             [&](Collider& c, float distance, const Vec3&, const Vec3&) {
               if (distance > 0.0f) return;
               // The distance is negative inside the sphere, so radius plus distance estimates how
               // far the surface is from the centre: radius 2 and distance -0.5 give 1.5. Deeper
               // penetration than the radius counts as 0.
               const float fromCenter = std::max(0.0f, radius + distance);
               // A collider may be reported more than once; it is listed once, with its nearest
               // value.
               auto it = std::find_if(nearest.begin(), nearest.end(),
                                      [&](const detail::BulletScene::Nearest& n) { return n.collider == &c; });
               if (it == nearest.end()) {
                 nearest.push_back({&c, fromCenter});
               } else {
                 it->distance = std::min(it->distance, fromCenter);
               }
             });
  std::sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) {
    // Equal distances fall back to the serial, so the order does not depend on how Bullet happened
    // to report them.
    return a.distance != b.distance ? a.distance < b.distance : a.collider->serial_ < b.collider->serial_;
  });
  for (const auto& n : nearest) out.push_back(n.collider);
  return out.size();
}

}  // namespace skirmish
