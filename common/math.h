#pragma once
// Math aliases on glm. Axes: +X right, +Y up, +Z forward; angles in degrees at the edges
// (scenes, game code), radians inside glm.

#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <vector>

namespace skirmish {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw), so that a yaw
// turns the forward axis towards +X and a positive pitch tips it down.
Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation that turns +Z to `forward` with `up` kept as close to +Y as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Signed smallest difference b - a of two angles, in degrees, in (-180, 180].
float deltaAngle(float a, float b);
float clampf(float v, float lo, float hi);
float lerpf(float a, float b, float t);
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep);
// Spherical interpolation of two vectors (t clamped to 0..1): the direction turns along
// the great circle while the length changes linearly. A zero vector, or two nearly
// opposite ones (no single circle joins them), interpolate in a straight line instead.
Vec3 slerpVector(const Vec3& from, const Vec3& to, float t);

// A cubic Bezier curve: it leaves `p0` towards `p1` and arrives at `p3` from `p2`.
struct CubicBezier {
  Vec3 p0{0.0f};
  Vec3 p1{0.0f};
  Vec3 p2{0.0f};
  Vec3 p3{0.0f};
  Vec3 point(float t) const;
  // The derivative at t (not unit length; zero where the curve stalls).
  Vec3 tangent(float t) const;
};

// Appends `count` (at least 2) points of `curve` at even steps of t from 0 to 1, and with
// each the rotation that faces along the curve there (a stalled tangent faces the chord
// to the neighbouring sample, or keeps the previous rotation).
void sampleBezier(const CubicBezier& curve, int count, std::vector<Vec3>& positions, std::vector<Quat>& rotations);

}  // namespace skirmish
