/*
 * Converts between Euler degrees, quaternions and directions, and interpolates angles, vectors and
 * curves on glm. No state is kept between calls. Facing goes through lookRotation: sampleBezier
 * takes a curve's points and tangents and hands each direction to it.
 */
#include "common/math.h"

#include <algorithm>
#include <cmath>

namespace skirmish {

Quat quatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

Vec3 eulerFromQuat(const Quat& q) {
  // Inverse of quatFromEuler's y * x * z order.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // The third column is the turned forward axis, and its y is -sin(pitch). Rounding can push that
  // just past 1, where asin gives NaN, hence the clamp.
  const float sx = clampf(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With the pitch near 90 degrees either way, yaw and roll turn about the same line, so only
    // their combination is known: yaw takes all of it and roll is zero.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  Vec3 deg = glm::degrees(Vec3{x, y, z});
  for (int i = 0; i < 3; ++i) {
    if (deg[i] < 0.0f) deg[i] += 360.0f;
  }
  return deg;
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::length(forward) < 1e-6f) return kIdentityRotation;
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // A forward along `up` leaves no sideways axis. +Z then stands in for `up`, and +X is taken when
  // forward lies along Z too.
  if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);
  if (glm::length(r) < 1e-6f) r = kRight;
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  // From 350 to 10, fmod gives -340 and adding 360 makes it 20. An exact -180 becomes 180.
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

float lerpf(float a, float b, float t) { return a + (b - a) * clampf(t, 0.0f, 1.0f); }

Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d / len * maxStep;
}

Vec3 slerpVector(const Vec3& from, const Vec3& to, float t) {
  t = clampf(t, 0.0f, 1.0f);
  const float la = glm::length(from);
  const float lb = glm::length(to);
  const Vec3 straight = from + (to - from) * t;
  if (la < 1e-6f || lb < 1e-6f) return straight;
  const float cosAngle = clampf(glm::dot(from / la, to / lb), -1.0f, 1.0f);
  if (cosAngle < -0.9999f) return straight;
  const float angle = std::acos(cosAngle);
  if (angle < 1e-5f) return straight;
  const float s = std::sin(angle);
  const Vec3 direction = (std::sin((1.0f - t) * angle) * (from / la) + std::sin(t * angle) * (to / lb)) / s;
  // Halfway from (2,0,0) to (0,0,4) this gives length 3 at 45 degrees; a straight mix would have
  // length 2.24.
  return direction * (la + (lb - la) * t);
}

Vec3 CubicBezier::point(float t) const {
  const float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vec3 CubicBezier::tangent(float t) const {
  const float u = 1.0f - t;
  return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

void sampleBezier(const CubicBezier& curve, int count, std::vector<Vec3>& positions, std::vector<Quat>& rotations) {
  count = std::max(count, 2);
  const std::size_t first = positions.size();
  // Every point goes in before the first rotation, because a stalled tangent looks ahead to the
  // next sample.
  for (int i = 0; i < count; ++i)
    positions.push_back(curve.point(static_cast<float>(i) / static_cast<float>(count - 1)));
  for (int i = 0; i < count; ++i) {
    Vec3 along = curve.tangent(static_cast<float>(i) / static_cast<float>(count - 1));
    if (glm::length(along) < 1e-6f) {
      const std::size_t at = first + static_cast<std::size_t>(i);
      along = i + 1 < count ? positions[at + 1] - positions[at] : positions[at] - positions[at - 1];
    }
    if (glm::length(along) < 1e-6f && !rotations.empty()) {
      rotations.push_back(rotations.back());
    } else {
      rotations.push_back(lookRotation(along));
    }
  }
}

}  // namespace skirmish
