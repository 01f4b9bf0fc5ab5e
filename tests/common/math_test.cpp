#include <gtest/gtest.h>

#include <cmath>

#include "common/math.h"

namespace skirmish {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, YawTurnsForwardTowardsRightAndPitchTipsItDown) {
  expectNear(quatFromEuler({0, 90, 0}) * kForward, kRight);
  expectNear(quatFromEuler({90, 0, 0}) * kForward, -kUp);
}

TEST(Math, EulerRoundTrip) {
  for (const Vec3 e : {Vec3{10, 20, 30}, Vec3{-45, 170, 5}, Vec3{0, 359, 0}}) {
    const Quat q = quatFromEuler(e);
    const Quat back = quatFromEuler(eulerFromQuat(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
  }
}

TEST(Math, LookRotationFacesTheDirection) {
  const Vec3 dir = glm::normalize(Vec3{1, 0.5f, -2});
  expectNear(lookRotation(dir) * kForward, dir);
}

TEST(Math, DeltaAngleTakesTheShortWay) {
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(deltaAngle(0, 180), 180);
}

// Along the great circle with the length in between; straight where no circle joins the two.
TEST(Math, SlerpVectorTurnsAlongTheCircleOrGoesStraight) {
  struct Case {
    Vec3 from, to;
    float t;
    Vec3 expected;
  };
  const float h = std::sqrt(0.5f);
  for (const Case& c :
       {Case{{1, 0, 0}, {0, 1, 0}, 0.5f, {h, h, 0}}, Case{{2, 0, 0}, {0, 4, 0}, 0.5f, {3 * h, 3 * h, 0}},
        Case{{0, 0, 0}, {0, 0, 4}, 0.25f, {0, 0, 1}},    // from nothing
        Case{{1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, 0}},    // opposite
        Case{{3, 0, 0}, {5, 0, 0}, 0.5f, {4, 0, 0}},     // same direction
        Case{{1, 0, 0}, {0, 1, 0}, 2.0f, {0, 1, 0}}}) {  // t clamped
    expectNear(slerpVector(c.from, c.to, c.t), c.expected);
  }
}

// Even steps of t from end to end, each facing along the curve; a curve that stalls at an
// end (a control point on its end point) still faces somewhere along the curve there.
TEST(Math, BezierSamplesRunEndToEndFacingAlongTheCurve) {
  std::vector<Vec3> positions{{9, 9, 9}};
  std::vector<Quat> rotations{kIdentityRotation};
  sampleBezier({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, 4, positions, rotations);
  ASSERT_EQ(positions.size(), 5u) << "appended after what was there";
  ASSERT_EQ(rotations.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    expectNear(positions[static_cast<std::size_t>(i) + 1], {0, 0, static_cast<float>(i)});
    expectNear(rotations[static_cast<std::size_t>(i) + 1] * kForward, kForward);
  }

  positions.clear();
  rotations.clear();
  sampleBezier({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 3, positions, rotations);
  expectNear(positions[1], {2, 0, 0});
  for (const Quat& q : rotations) expectNear(q * kForward, kRight);
}

}  // namespace
}  // namespace skirmish
