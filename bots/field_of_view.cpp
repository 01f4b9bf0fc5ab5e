/*
 * Finds whom a bot can see: a sphere query gathers colliders, then each is tested by cone, by a
 * ray against obstacles, and by its health controller's team and state. FieldOfView can repeat the
 * scan through a routine and keeps the lists that target() reads between scans.
 */
#include "bots/field_of_view.h"

#include <algorithm>
#include <cmath>

#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
constexpr std::size_t kExpectedHeroes = 16;

// Works on the ground plane: forward is flattened, so looking up or down doesn't narrow the cone,
// and direction must be level and of unit length. With a viewAngle of 140, a target 69 degrees to
// the side passes and one at 71 doesn't.
bool inCone(const Vec3& forward, const Vec3& direction, float viewAngle) {
  const Vec3 flat(forward.x, 0.0f, forward.z);
  const float length = glm::length(flat);
  if (length < 1e-6f) return false;
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const float cosine = clampf(glm::dot(flat / length, direction), -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine)) < viewAngle / 2.0f;
}

bool contains(const std::vector<Ref<HealthController>>& list, const HealthController& h) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<HealthController>& r) { return r.get() == &h; });
}
}  // namespace

void scanForTargets(const PhysicsWorld& physics, const Vec3& position, const Vec3& forward, int team,
                    const ViewSettings& view, const Character* self, TargetLists out) {
  out.enemies.clear();
  out.teammates.clear();
  physics.overlapSphere(position, view.viewRadius, out.colliders, view.targetMask);
  const Vec3 eye = position + Vec3(0.0f, view.eyeHeight, 0.0f);
  for (Collider* c : out.colliders) {
    const Vec3 at = c->transform().position();
    const Vec3 flat(at.x - position.x, 0.0f, at.z - position.z);
    const float across = glm::length(flat);
    // Directly above or below there is no level direction to normalise.
    if (across < 1e-4f) continue;
    const Vec3 direction = flat / across;
    if (!inCone(forward, direction, view.viewAngle)) continue;
    if (physics.raycast(eye, direction, glm::distance(at, position), view.obstacleMask)) continue;
    HealthController* health = c->gameObject().getComponentInParent<HealthController>();
    if (health == nullptr || (self != nullptr && health->character.get() == self)) continue;
    if (health->team != team) {
      if (health->death || health->hided) continue;
      out.enemies.emplace_back(health);
      // The first enemy ends the scan, so query order decides, not nearness.
      return;
    }
    // A hero with several colliders would otherwise be listed once for each.
    if (!health->death && !contains(out.teammates, *health)) out.teammates.emplace_back(health);
  }
}

void FieldOfView::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("viewRadius", settings.viewRadius);
  config.get("viewAngle", settings.viewAngle);
  int mask = static_cast<int>(settings.targetMask);
  config.get("targetMask", mask);
  settings.targetMask = static_cast<LayerMask>(mask);
  mask = static_cast<int>(settings.obstacleMask);
  config.get("obstacleMask", mask);
  settings.obstacleMask = static_cast<LayerMask>(mask);
  config.get("eyeHeight", settings.eyeHeight);
}

void FieldOfView::awake() {
  colliders_.reserve(kExpectedHeroes);
  enemies.reserve(1);
  teammate.reserve(kExpectedHeroes);
}

Routine FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    // Waits first, so the routine makes no scan before one delay has passed.
    co_await Seconds(delay);
    FindVisibleTargets();
  }
}

void FieldOfView::FindVisibleTargets() {
  const Character* hero = character.get();
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (hero == nullptr || hero->death || physics == nullptr) {
    enemies.clear();
    teammate.clear();
    return;
  }
  scanForTargets(*physics, transform().position(), transform().forward(), team, settings, hero,
                 {colliders_, enemies, teammate});
}

HealthController* FieldOfView::target() const {
  // The enemy may die or vanish between scans, so it is checked again here.
  HealthController* enemy = enemies.empty() ? nullptr : enemies.front().get();
  return enemy != nullptr && !enemy->death ? enemy : nullptr;
}

}  // namespace skirmish
