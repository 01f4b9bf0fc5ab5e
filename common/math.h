#pragma once
// Math aliases on glm. Axes: +X right, +Y up, +Z forward; angles in degrees at the edges
// (scenes, game code), radians inside glm.

#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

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

}  // namespace skirmish
