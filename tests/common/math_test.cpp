#include <gtest/gtest.h>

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

}  // namespace
}  // namespace skirmish
