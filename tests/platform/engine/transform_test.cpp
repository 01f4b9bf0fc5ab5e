/*
 * Checks the arithmetic and hierarchy rules of Transform on a parent and child made fresh for each
 * test. Poses are set on one side, world or local, and read on the other, so the expected numbers
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"

namespace skirmish {
namespace {

// Compares each component with a tolerance, since rotations in float do not come out exact.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  // world must stay first: members initialize in order, and both objects are created in it.
  World world;
  GameObject& parent = world.createObject("parent");
  GameObject& child = world.createObject("child", &parent.transform());
};

TEST_F(TransformTest, WorldAndLocalRoundTrip) {
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  // Forward of a parent turned 90 degrees is +X; scale 2 doubles the offset.
  expectNear(child.transform().position(), {12, 0, 0});
  child.transform().setPosition({10, 4, 0});
  // The world offset from the parent is (0, 4, 0); the turn about Y leaves it alone and scale 2
  // halves it.
  expectNear(child.transform().localPosition(), {0, 2, 0});
  expectNear(parent.transform().inverseTransformPoint(parent.transform().transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
  parent.transform().setPosition({5, 0, 0});
  GameObject& other = world.createObject("other");
  other.transform().setPosition({0, 0, 5});
  other.transform().setEulerAngles({0, 45, 0});
  child.transform().setLocalPosition({1, 0, 0});
  const Vec3 before = child.transform().position();

  // With true the world position stays put and the local one is recalculated for the turned
  // parent.
  ASSERT_TRUE(child.transform().setParent(&other.transform(), true));
  expectNear(child.transform().position(), before);

  ASSERT_TRUE(child.transform().setParent(&parent.transform(), false));
  const Vec3 local = child.transform().localPosition();
  expectNear(child.transform().position(), parent.transform().transformPoint(local));
}

TEST_F(TransformTest, RefusesACycle) {
  // child already hangs under parent, so this would close a loop. The refusal must leave both
  // links as they were.
  EXPECT_FALSE(parent.transform().setParent(&child.transform()));
  EXPECT_EQ(child.transform().parent(), &parent.transform());
  EXPECT_EQ(parent.transform().parent(), nullptr);
}

TEST_F(TransformTest, LookAtAndRotateAbout) {
  parent.transform().lookAt({0, 0, -10});
  expectNear(parent.transform().forward(), {0, 0, -1});
  // Reset first, because rotate turns from the current rotation.
  parent.transform().setRotation(kIdentityRotation);
  parent.transform().rotate(kUp, 90);
  expectNear(parent.transform().forward(), kRight);
  parent.transform().setPosition({1, 0, 0});
  parent.transform().rotateAround({0, 0, 0}, kUp, 90);
  // The same quarter turn that takes +Z to +X takes +X to -Z.
  expectNear(parent.transform().position(), {0, 0, -1});
}

TEST_F(TransformTest, FindsChildrenByPath) {
  world.createObject("leaf", &child.transform());
  // A transform's path starts at its children, while the world's path starts at a root object; a
  // bare name also finds a nested object.
  ASSERT_NE(parent.transform().find("child/leaf"), nullptr);
  EXPECT_EQ(parent.transform().find("child/none"), nullptr);
  EXPECT_NE(world.find("parent/child/leaf"), nullptr);
  EXPECT_NE(world.find("leaf"), nullptr);
}

}  // namespace
}  // namespace skirmish
