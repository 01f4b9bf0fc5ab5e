#include "platform/render/view.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <vector>

#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace skirmish {

namespace {

constexpr float kTopFieldOfView = 50.0f;

// The world's axes are left-handed (+x right, +y up, +z ahead); GL's view space is
// right-handed. Mirroring x after the projection shows +x on the right (and turns the
// triangles' winding, which the renderer's culling follows).
Mat4 leftHanded(const Mat4& projection) { return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) * projection; }
constexpr float kTopMargin = 1.08f;  // a little ground around the level's edge

struct Bounds {
  Vec3 lo{std::numeric_limits<float>::max()};
  Vec3 hi{std::numeric_limits<float>::lowest()};
  bool empty() const { return lo.x > hi.x; }
  void add(const Vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
};

// The corners of a collider's box around its shape (spheres and capsules by their radius).
void addCollider(const Collider& c, Bounds& b) {
  const ColliderShape s = c.worldShape();
  Vec3 half = s.halfExtents;
  if (s.kind != ShapeKind::Box) {
    half = Vec3(s.radius);
    if (s.kind == ShapeKind::Capsule) half[s.direction] = std::max(s.radius, s.height * 0.5f);
  }
  const Vec3 centre = c.worldCenter();
  const Quat r = c.worldRotation();
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    b.add(centre + r * corner);
  }
}

}  // namespace

Vec2 View::toScreen(const Vec3& point, Vec2 size, bool* visible) const {
  const Vec4 clip = projection * view * Vec4(point, 1.0f);
  if (visible != nullptr) *visible = clip.w > 1e-6f;
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
}

View viewFrom(const Transform& pose, float fieldOfView, float nearClip, float farClip, float aspect) {
  View v;
  v.eye = pose.position();
  v.view = glm::lookAt(v.eye, v.eye + pose.forward(), pose.up());
  v.projection = leftHanded(glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip));
  return v;
}

View cameraView(const Camera& camera, float aspect) {
  return viewFrom(camera.transform(), camera.fieldOfView(), camera.nearClip(), camera.farClip(), aspect);
}

View topView(World& world, std::uint32_t layerMask, float aspect) {
  std::vector<Collider*> colliders;
  world.findObjectsOfType(colliders);
  Bounds b;
  for (const Collider* c : colliders) {
    const int layer = c->gameObject().layer();
    const bool drawn = layer >= 0 && layer < 32 && (layerMask >> layer & 1u) != 0;
    if (drawn && c->enabled() && !c->isTrigger() && c->attachedRigidbody() == nullptr) addCollider(*c, b);
  }
  const bool none = b.empty();
  if (none) b.add(Vec3(0.0f));
  const Vec3 centre = (b.lo + b.hi) * 0.5f;
  const Vec3 extent = b.hi - b.lo;
  // The longer ground side runs across the screen: +z to the right when z is longer (team 0's
  // base on the left), else +z up.
  const bool zAcross = extent.z > extent.x;
  const float across = (zAcross ? extent.z : extent.x) * 0.5f * kTopMargin;
  const float down = (zAcross ? extent.x : extent.z) * 0.5f * kTopMargin;
  const float tanHalf = std::tan(glm::radians(kTopFieldOfView) * 0.5f);
  const float distance = std::max({down / tanHalf, across / (tanHalf * aspect), none ? 50.0f : 0.0f});
  View v;
  v.eye = Vec3(centre.x, b.hi.y + distance, centre.z);
  const Vec3 screenUp = zAcross ? Vec3(-1.0f, 0.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
  v.view = glm::lookAt(v.eye, Vec3(centre.x, b.lo.y, centre.z), screenUp);
  v.projection =
      leftHanded(glm::perspective(glm::radians(kTopFieldOfView), aspect, 0.5f, distance + extent.y + 100.0f));
  return v;
}

}  // namespace skirmish
