/*
 * Aims a sentry's head and fires its gun. On the owning client the trigger callbacks fill
 * `enemies`, and the `Aiming` routine steers the head at the first entry and sets the gun
 * animator's flag; the animator's event then returns through `invokeMethod` to `_Shoot`. Copies do
 * no aiming: they take the head's yaw from the network view in `update` and fire through
 * `CopyShoot`. `ResetEnemies` ties detection to aiming, since it empties the list so that the
 * sphere can fill it again.
 */
#include "heroes/classes/sentry.h"

#include <algorithm>
#include <cmath>

#include "heroes/character.h"
#include "heroes/classes/sentry_health.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/match_hooks.h"
#include "heroes/projectiles/projectile.h"
#include "heroes/sentry_messages.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr float kAlignedDegrees = 3.0f;
constexpr float kTrackingSpeedFactor = 3.0f;
constexpr float kShortestIdle = 1.0f;
constexpr float kLongestIdle = 2.0f;
constexpr int kYawValue = 0;  // the observed value of the sentry's view that carries the head's yaw

// The heading on the ground plane, from -180 to 180 degrees: a forward vector along +z gives 0 and
// one along +x gives 90.
float yawOf(const Quat& rotation) {
  const Vec3 f = rotation * kForward;
  return glm::degrees(std::atan2(f.x, f.z));
}

// Turns `from` towards `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  Quat delta = glm::inverse(from) * to;
  // A quaternion and its negative are the same rotation; the one with positive w describes the
  // shorter way round.
  if (delta.w < 0.0f) delta = -delta;
  // w is the cosine of half the angle, so 0.5 means 120 degrees. The clamp keeps a rounding error
  // just above 1 from making `acos` return NaN.
  const float angle = glm::degrees(2.0f * std::acos(std::clamp(delta.w, -1.0f, 1.0f)));
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  // With 90 degrees to go and 6 allowed, this covers 6/90 of the way. The test above has already
  // returned for angles near zero, which would spoil the division.
  return glm::slerp(from, to, maxDegrees / angle);
}
}  // namespace

void Sentry::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("topTurret", topTurret);
  config.get("speedRotate", speedRotate);
  config.component("sphereCollider", sphereCollider);
  config.component("gunAnimator", gunAnimator);
  config.objects("shootPoints", shootPoints);
  config.templ("bulletPrefap", bulletPrefap);
  config.get("damage", damage);
  config.component("turretHealthController", turretHealthController);
  config.component("audioSource", audioSource);
  config.get("shootSound", shootSound);
}

void Sentry::awake() {
  view = gameObject().getComponentInParent<NetworkView>(true);
  if (!turretHealthController) turretHealthController = gameObject().getComponentInParent<SentryHealth>(true);
  // Copies face the spawn yaw until the owner's first update says otherwise.
  shareYaw();
}

bool Sentry::mine() const {
  const NetworkView* v = view.get();
  // A sentry without a network view counts as owned, so it aims and fires by itself.
  return v == nullptr || v->isMine();
}

void Sentry::start() {
  GameObject* head = topTurret.get();
  if (head == nullptr) return;
  const Transform& t = head->transform();
  const Vec3 p = t.position();
  // Four points one unit ahead, right, behind and left of the head, fixed from its pose at the
  // start. The sentry first looks left.
  targetLookArows = {p + t.forward(), p + t.right(), p - t.forward(), p - t.right()};
  target = targetLookArows[3];
  targetRotate = lookRotation(target - p, t.up());
  // Kept before `Aiming` raises `speedRotate`, so that the normal speed can be restored.
  defaultSpeedRota = speedRotate;
  if (!mine()) {
    if (SphereCollider* sphere = sphereCollider.get()) sphere->setEnabled(false);
    return;
  }
  ResetEnemies();
  startRoutine(Aiming());
}

void Sentry::update() { shareYaw(); }

// The owner's head yaw rides on the view; each copy turns its head to it.
void Sentry::shareYaw() {
  NetworkView* v = view.get();
  GameObject* head = topTurret.get();
  if (v == nullptr || head == nullptr || v->observedValueCount() <= kYawValue) return;
  if (v->isMine()) {
    v->setObservedValue(kYawValue, yawOf(head->transform().rotation()));
    return;
  }
  const float yaw = v->observedValue(kYawValue);
  // A yaw that is not finite is ignored, and the head keeps its last rotation.
  if (std::isfinite(yaw)) head->transform().setRotation(angleAxis(yaw, kUp));
}

// --- detection (owner)

bool Sentry::detectable(const Collider& other) {
  return other.gameObject().compareTag("Player") || other.gameObject().compareTag("Turret");
}

bool Sentry::enemyOf(const HealthController& health) const {
  const SentryHealth* own = turretHealthController.get();
  return own != nullptr && health.team != own->team && !health.death && !health.hided;
}

void Sentry::onTriggerEnter(Collider& other) {
  if (resetting_ || !mine() || !detectable(other)) return;
  HealthController* health = other.gameObject().getComponentInParent<HealthController>(true);
  if (health == nullptr || !enemyOf(*health)) return;
  const Ref<HealthController> entry(health);
  // A target with several tagged colliders enters several times but is listed once.
  if (std::find(enemies.begin(), enemies.end(), entry) == enemies.end()) enemies.push_back(entry);
}

void Sentry::onTriggerExit(Collider& other) {
  if (resetting_ || !mine() || !detectable(other)) return;
  // One exit, even a teammate's, drops the whole list; enemies still inside have to be detected
  // again.
  ResetEnemies();
}

void Sentry::ResetEnemies() {
  SphereCollider* sphere = sphereCollider.get();
  // Switching the sphere off reports every exit; those must not reset again.
  resetting_ = true;
  if (sphere != nullptr) sphere->setEnabled(false);
  enemies.clear();
  if (sphere != nullptr) sphere->setEnabled(true);
  // Enters are ignored too while the flag is up, so targets still inside are listed only if they
  // are reported after this point.
  resetting_ = false;
}

// --- aiming (owner)

HealthController* Sentry::liveTarget() const {
  if (enemies.empty()) return nullptr;
  // Only the front entry is considered. When it dies or hides, the others wait until `Aiming`
  // resets the list.
  HealthController* first = enemies.front().get();
  // A Spy who turns invisible inside the sphere is no longer a target.
  return first != nullptr && !first->death && !first->hided ? first : nullptr;
}

void Sentry::turnHead(float dt) {
  if (GameObject* head = topTurret.get()) {
    head->transform().setRotation(rotateTowards(head->transform().rotation(), targetRotate, speedRotate * dt));
  }
}

void Sentry::lookTowards(const Vec3& point) {
  target = point;
  const GameObject* head = topTurret.get();
  if (head == nullptr) return;
  const Vec3 from = head->transform().position();
  Vec3 towards = point - from;
  towards.y = 0.0f;
  // The height is dropped so that the head turns but does not tilt. A point straight above or
  // below leaves no direction, and the previous one stays.
  if (glm::length(towards) > 1e-4f) targetRotate = lookRotation(towards, kUp);
}

void Sentry::setShooting(bool on) {
  shooting = on;
  if (Animator* gun = gunAnimator.get()) gun->setBool("Shoot", on);
}

void Sentry::lookIdle() {
  Vec3 next = target;
  // Draws again while the point is the current one; the limit of 16 guarantees that the loop ends.
  for (int tries = 0; tries < 16 && next == target; ++tries) {
    next = targetLookArows[static_cast<std::size_t>(world().random().range(0, 4))];
  }
  lookTowards(next);
}

Routine Sentry::Aiming() {
  for (;;) {
    const MatchHooks* match = MatchHooks::of(world());
    // A dead sentry, or a match that is over (the board is final), stops here.
    if (death || (match != nullptr && match->matchEnded())) {
      setShooting(false);
      co_return;
    }
    // The head moves first, using the direction and speed set on an earlier pass. At 120 degrees
    // per second and 60 frames a second that is 2 degrees a frame.
    turnHead(world().time().deltaTime);
    const GameObject* head = topTurret.get();
    HealthController* enemy = liveTarget();
    if (enemy != nullptr && head != nullptr) {
      Vec3 at = enemy->transform().position();
      at.y = head->transform().position().y;
      lookTowards(at);
      speedRotate = kTrackingSpeedFactor * defaultSpeedRota;
    }
    const float yaw = head != nullptr ? yawOf(head->transform().rotation()) : 0.0f;
    // `deltaAngle` compares across the wrap: 179 and -179 are 2 degrees apart and count as
    // aligned. While the head is still turning `shooting` is left alone, so a gun already firing
    // goes on as it catches up.
    if (std::fabs(deltaAngle(yaw, yawOf(targetRotate))) >= kAlignedDegrees) {
      co_await NextFrame();
      continue;
    }
    if (enemy != nullptr) {
      if (!shooting) setShooting(true);
      co_await NextFrame();
      continue;
    }
    // The target was lost while firing: stop, return to normal speed and detect afresh before
    // idling.
    if (shooting) {
      setShooting(false);
      speedRotate = defaultSpeedRota;
      ResetEnemies();
      co_await NextFrame();
      continue;
    }
    // This only stores the new direction; the head starts to turn after the pause, when the loop
    // reaches `turnHead` again.
    lookIdle();
    stopTime = world().random().range(kShortestIdle, kLongestIdle);
    co_await Seconds(stopTime);
    ResetEnemies();
  }
}

// --- shots

bool Sentry::invokeMethod(std::string_view method) {
  if (method != "_Shoot") return false;
  // Only the owner's gun animator ever fires; copies shoot on its message.
  if (mine()) _Shoot();
  return true;
}

void Sentry::_Shoot() {
  const MatchHooks* match = MatchHooks::of(world());
  if (death || shootPoints.empty() || (match != nullptr && match->matchEnded())) return;
  // The copies are told before the muzzle and template are checked, so they get the message even
  // if no projectile can be made here.
  if (mine()) {
    if (SentryMessages* rpc = gameObject().getComponentInParent<SentryMessages>(true)) rpc->SendShoot();
  }
  nextShootPoint = std::clamp(nextShootPoint, 0, static_cast<int>(shootPoints.size()) - 1);
  GameObject* muzzle = shootPoints[static_cast<std::size_t>(nextShootPoint)].get();
  // Two muzzles alternate 0, 1, 0, 1. The index moves on before the null check, so a missing
  // muzzle costs one shot and does not block the rest.
  nextShootPoint = (nextShootPoint + 1) % static_cast<int>(shootPoints.size());
  if (muzzle == nullptr || bulletPrefap.empty()) return;
  GameObject* shot = world().instantiate(bulletPrefap, muzzle->transform().position(), muzzle->transform().rotation());
  if (shot == nullptr) return;
  Projectile* flight = shot->getComponent<Projectile>();
  Damage* record = flight != nullptr ? flight->damageManager.get() : shot->getComponentInChildren<Damage>(true);
  if (record != nullptr) {
    // Hits and kills count for the Engineer; once he has left, the shot hurts nobody.
    if (Character* engineer = character.get()) record->SetAttacker(*engineer);
    record->damage = damage;
  }
  if (flight != nullptr) flight->SpawnMuzzle(*muzzle);
  if (AudioSource* source = audioSource.get(); source != nullptr && !shootSound.empty())
    source->playOneShot(shootSound);
}

void Sentry::CopyShoot() {
  // The rate window is asked last, so messages that arrive before the sentry is ready or after its
  // death do not reach it.
  if (!realdy || death || !copyShots_.allow(world().time().time)) return;
  _Shoot();
}

}  // namespace skirmish
