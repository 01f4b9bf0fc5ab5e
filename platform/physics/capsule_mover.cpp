#include "platform/physics/capsule_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"

namespace skirmish {

using detail::toBt;
using detail::toVec;

namespace {
constexpr int kSlideIterations = 4;
constexpr float kTiny = 1.0e-5f;

btTransform upright(const Vec3& p) { return btTransform(btQuaternion::getIdentity(), toBt(p)); }

int flagFor(const Vec3& normal, float minWalkY) {
  if (normal.y >= minWalkY) return kCollidedBelow;
  if (normal.y < -0.1f) return kCollidedAbove;
  return kCollidedSides;
}
}  // namespace

struct CapsuleMover::Slide {
  detail::BulletScene* scene;
  detail::QueryFilter filter;
  const btConvexShape* shape;
  float skin;
  float minWalkY;  // cosine of the slope limit
};

CapsuleMover::CapsuleMover() { isMover_ = true; }

void CapsuleMover::setRadius(float radius) {
  radius_ = std::max(radius, 0.001f);
  shapeChanged();
}

void CapsuleMover::setHeight(float height) {
  height_ = std::max(height, 0.0f);
  shapeChanged();
}

void CapsuleMover::setSlopeLimit(float degrees) { slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f); }

void CapsuleMover::configure(ConfigReader& config) {
  Component::configure(config);  // NOLINT(bugprone-parent-virtual-call): never a trigger, whatever the file says
  Vec3 c = center();
  config.get("center", c);
  setCenter(c);
  config.get("radius", radius_);
  config.get("height", height_);
  config.get("stepOffset", stepOffset_);
  config.get("slopeLimit", slopeLimit_);
  config.get("skinWidth", skinWidth_);
  if (radius_ <= 0.0f) config.fail("radius", "must be above 0");
  if (stepOffset_ < 0.0f) config.fail("stepOffset", "must be 0 or more");
  if (slopeLimit_ < 0.0f || slopeLimit_ > 90.0f) config.fail("slopeLimit", "must be 0..90 degrees");
  if (skinWidth_ <= 0.0f) config.fail("skinWidth", "must be above 0");
}

ColliderShape CapsuleMover::shapeFor(const Vec3& scale) const { return capsuleShape(radius_, height_, 1, scale); }

std::uint8_t CapsuleMover::move(const Vec3& displacement) {
  auto* physics = world().system<PhysicsWorld>();
  if (physics == nullptr || binding_ == nullptr || !isActiveAndEnabled()) return kCollidedNone;
  detail::BulletScene& scene = physics->scene();
  const int layer = gameObject().layer();
  Slide s{&scene,
          detail::QueryFilter{&scene, physics->layers().collisionMask(layer), false, this, nullptr, &gameObject()},
          binding_->shape.get(), skinWidth_, std::cos(glm::radians(slopeLimit_)) - 1.0e-4f};

  const Vec3 start = worldCenter();
  const Vec3 begin = depenetrate(start, s);
  const Vec3 horizontal(displacement.x, 0.0f, displacement.z);
  const float rise = std::max(displacement.y, 0.0f);
  const float fall = std::max(-displacement.y, 0.0f);
  const bool walking = glm::length(horizontal) > kTiny;

  // Up (by the step height too when walking), across, then down by what was climbed: a
  // step no higher than stepOffset is walked onto. A step that does not end on walkable
  // ground (a steep slope, thin air) is taken back and the move made flat.
  auto attempt = [&](float stepUp, int& flags, bool& walkable) {
    Vec3 p = begin;
    if (rise + stepUp > kTiny) p = slide(p, Vec3(0.0f, rise + stepUp, 0.0f), false, flags, s);
    const float climbed = std::max(0.0f, p.y - begin.y - rise);
    if (walking) p = slide(p, horizontal, true, flags, s);
    walkable = false;
    const float down = fall + climbed;
    if (down > kTiny) p = stepDown(p, down, flags, walkable, s);
    return p;
  };
  int flags = kCollidedNone;
  bool walkable = false;
  Vec3 end = attempt(walking ? stepOffset_ : 0.0f, flags, walkable);
  if (walking && stepOffset_ > 0.0f && !walkable) {
    flags = kCollidedNone;
    end = attempt(0.0f, flags, walkable);
  }

  const Vec3 moved = end - start;
  transform().setPosition(transform().position() + moved);
  const float dt = world().time().deltaTime;
  velocity_ = dt > 0.0f ? moved / dt : Vec3(0.0f);
  flags_ = static_cast<std::uint8_t>(flags);
  // Others see the capsule where it now is, without waiting for the next step.
  binding_->pose = detail::BulletScene::shapePose(*this);
  binding_->object->setWorldTransform(binding_->pose);
  scene.dynamics.updateSingleAabb(binding_->object.get());
  return flags_;
}

Vec3 CapsuleMover::slide(Vec3 position, const Vec3& motion, bool grounded, int& flags, const Slide& s) const {
  Vec3 remaining = motion;
  for (int i = 0; i < kSlideIterations; ++i) {
    const float length = glm::length(remaining);
    if (length <= kTiny) break;
    const Vec3 dir = remaining / length;
    detail::BulletScene::SweepHit hit;
    if (!s.scene->sweep(*s.shape, upright(position), upright(position + remaining), s.filter, hit)) {
      position += remaining;
      break;
    }
    const float travel = hit.fraction * length - s.skin;
    if (travel > 0.0f) position += dir * travel;
    flags |= flagFor(hit.normal, s.minWalkY);
    Vec3 normal = hit.normal;
    // Walking into a wall or a slope too steep to walk must not lift the capsule.
    if (grounded && normal.y < s.minWalkY) {
      normal.y = 0.0f;
      const float n = glm::length(normal);
      if (n <= kTiny) break;
      normal /= n;
    }
    remaining = dir * std::max(0.0f, length - std::max(travel, 0.0f));
    remaining -= normal * glm::dot(remaining, normal);
    if (glm::dot(remaining, motion) <= 0.0f) break;  // in a corner: stop rather than jitter
  }
  return position;
}

Vec3 CapsuleMover::stepDown(Vec3 position, float distance, int& flags, bool& walkable, const Slide& s) const {
  detail::BulletScene::SweepHit hit;
  const Vec3 down(0.0f, -distance, 0.0f);
  if (!s.scene->sweep(*s.shape, upright(position), upright(position + down), s.filter, hit)) return position + down;
  const float travel = hit.fraction * distance - s.skin;
  if (travel > 0.0f) position.y -= travel;
  flags |= flagFor(hit.normal, s.minWalkY);
  if (hit.normal.y >= s.minWalkY) {
    walkable = true;
    return position;
  }
  // Too steep to stand on: slide down along it.
  Vec3 rest = down * (1.0f - hit.fraction);
  rest -= hit.normal * glm::dot(rest, hit.normal);
  return slide(position, rest, false, flags, s);
}

Vec3 CapsuleMover::depenetrate(Vec3 position, const Slide& s) const {
  // Pushed out along the contact normals: a teleport or a moving box may leave the
  // capsule inside something, where every sweep would stop at once.
  for (int i = 0; i < kSlideIterations; ++i) {
    Vec3 push(0.0f);
    s.scene->contacts(*s.shape, upright(position), s.filter,
                      [&](Collider&, float distance, const Vec3&, const Vec3& normal) {
                        if (distance < -1.0e-4f) push += normal * (-distance);
                      });
    if (glm::length(push) <= kTiny) break;
    position += push;
  }
  return position;
}

}  // namespace skirmish
