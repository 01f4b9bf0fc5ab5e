/*
 * Drives a CapsuleMover directly through move() and checks the collision flags, the grounded state
 * and where it ends up. The world is never stepped here, so move() has to see colliders that were
 * only just created, moved or filtered. Most tests lay a floor, add one obstacle and walk the
 * mover at it along +Z. Their limits follow from the mover's radius of 0.5, height of 2, step
 * offset of 0.3 and slope limit of 45 degrees.
 */
#include "physics_fixture.h"

namespace skirmish {
namespace {

using test::PhysicsFixture;

class MoverTest : public PhysicsFixture {
 protected:
  // Walks forward (+Z) with a little gravity each frame, as hero movement does.
  std::uint8_t walk(CapsuleMover& cc, int frames, float speed = 5.0f) {
    std::uint8_t seen = 0;
    // At the default speed a frame covers 5 / 60, about 0.083 units, so 120 frames make 10 units
    // if nothing blocks. The constant downward part presses the mover onto the ground, so that
    // isGrounded() still holds after the last move.
    for (int i = 0; i < frames; ++i) {
      seen |= cc.move(Vec3(0.0f, -2.0f, speed) * (1.0f / 60.0f));
    }
    // Flags of all frames are combined: a set bit means it happened in some frame, not necessarily
    // the last.
    return seen;
  }
  // The transform is at the capsule's centre, half its height of 2 above the feet.
  float feetY(const CapsuleMover& cc) const { return cc.transform().position().y - 1.0f; }
};

TEST_F(MoverTest, WallStopsAndSlidesAtAnyMoveLength) {
  floor();
  box("Wall", Vec3(0.0f, 2.0f, 3.0f), Vec3(20.0f, 4.0f, 0.2f));
  auto& cc = mover();
  const std::uint8_t seen = walk(cc, 120);
  EXPECT_TRUE(seen & kCollidedSides);
  EXPECT_TRUE(cc.isGrounded());
  // The wall's face is at 3 - 0.1 = 2.9, so the centre stops near 2.4, one radius before it.
  EXPECT_LT(cc.transform().position().z, 3.0f - 0.1f - 0.5f + 0.01f);
  EXPECT_GT(cc.transform().position().z, 2.2f);
  // One huge move (a long frame) still stops at the wall.
  cc.move(Vec3(0.0f, 0.0f, 500.0f));
  EXPECT_LT(cc.transform().position().z, 2.5f);
  // Sliding: a diagonal push keeps the sideways part.
  const float x0 = cc.transform().position().x;
  cc.move(Vec3(1.0f, -0.01f, 1.0f));
  EXPECT_NEAR(cc.transform().position().x - x0, 1.0f, 0.05f);
  EXPECT_LT(cc.transform().position().z, 2.5f);
}

struct StepCase {
  const char* name;
  float height;
  bool climbs;
};

class MoverStepTest : public MoverTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MoverStepTest, ClimbsOnlyStepsUpToStepOffset) {
  floor();
  const float h = GetParam().height;
  // The box stands on y = 0 with its top at h, and its front edge is at 12 - 10 = 2. A blocked
  // mover therefore stops near z = 1.5.
  box("Step", Vec3(0.0f, h / 2.0f, 12.0f), Vec3(10.0f, h, 20.0f));
  auto& cc = mover();
  walk(cc, 90);
  if (GetParam().climbs) {
    EXPECT_GT(cc.transform().position().z, 3.0f);
    EXPECT_NEAR(feetY(cc), h, 0.05f);
    EXPECT_TRUE(cc.isGrounded());
  } else {
    EXPECT_LT(cc.transform().position().z, 2.0f - 0.5f + 0.05f);
    EXPECT_NEAR(feetY(cc), 0.0f, 0.05f);
  }
}

// One height on either side of the step offset of 0.3.
INSTANTIATE_TEST_SUITE_P(Steps, MoverStepTest,
                         ::testing::Values(StepCase{"low", 0.25f, true}, StepCase{"high", 0.6f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlopeCase {
  const char* name;
  float degrees;
  bool climbs;
};

class MoverSlopeTest : public MoverTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(MoverSlopeTest, WalksUpSlopesWithinTheLimit) {
  floor();
  // A long plank tipped about X so that it rises towards +Z, its low edge at z = 2.
  const float a = glm::radians(GetParam().degrees);
  const float length = 20.0f;
  // Chosen so that the low edge of the top face, not of the box's middle, lies at y = 0, z = 2 for
  // any angle. At 20 degrees the centre comes to about y = 2.95, z = 11.57.
  const Vec3 centre(0.0f, std::sin(a) * length / 2.0f - std::cos(a) * 0.5f,
                    2.0f + std::cos(a) * length / 2.0f + std::sin(a) * 0.5f);
  box("Ramp", centre, Vec3(10.0f, 1.0f, length), 0, Vec3(-GetParam().degrees, 0.0f, 0.0f));
  auto& cc = mover();
  walk(cc, 120);
  if (GetParam().climbs) {
    EXPECT_GT(feetY(cc), 1.0f);
    EXPECT_GT(cc.transform().position().z, 5.0f);
  } else {
    // Leaves room for a small rise at the foot of the ramp, but not for climbing it.
    EXPECT_LT(feetY(cc), 0.45f);
    EXPECT_LT(cc.transform().position().z, 3.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, MoverSlopeTest,
                         ::testing::Values(SlopeCase{"gentle", 20.0f, true}, SlopeCase{"steep", 60.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, WalksOffALedgeAndFalls) {
  floor(10.0f);  // edge at z = 5
  auto& cc = mover();
  // 30 frames reach z = 2.5, still on the floor; 60 more would reach 7.5, past the edge. The fall
  // is a steady 2 units/s, since walk() does not accelerate.
  walk(cc, 30);
  EXPECT_TRUE(cc.isGrounded());
  walk(cc, 60);
  EXPECT_FALSE(cc.isGrounded());
  EXPECT_LT(feetY(cc), -0.5f);
  EXPECT_GT(cc.transform().position().z, 5.0f);
}

TEST_F(MoverTest, CeilingReportsAbove) {
  floor();
  // The underside is at 2.6 - 0.5 = 2.1, just above the mover's head at 2.02.
  box("Ceiling", Vec3(0.0f, 2.6f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
  auto& cc = mover();
  EXPECT_TRUE(cc.move(Vec3(0.0f, 1.0f, 0.0f)) & kCollidedAbove);
  EXPECT_LT(cc.transform().position().y + 1.0f, 2.1f);
}

TEST_F(MoverTest, LayersIgnoredByTheMatrixDoNotBlock) {
  GameObject& ground = floor();
  ground.setLayer(9);
  auto& cc = mover();
  // Relies on the mover being on layer 0, since mover() sets none. The full drop of 1 takes the
  // feet from 0.02 to -0.98.
  physics.setLayersIgnored(0, 9, true);
  cc.move(Vec3(0.0f, -1.0f, 0.0f));
  EXPECT_FALSE(cc.isGrounded());
  EXPECT_LT(feetY(cc), -0.9f);
}

TEST_F(MoverTest, DisabledMoverTeleportsAndIsPushedOutOfOverlaps) {
  floor();
  box("Crate", Vec3(10.0f, 1.0f, 0.0f), Vec3(2.0f, 2.0f, 2.0f));
  auto& cc = mover();
  cc.setEnabled(false);
  EXPECT_EQ(cc.move(Vec3(0.0f, 0.0f, 1.0f)), kCollidedNone);
  EXPECT_NEAR(cc.transform().position().z, 0.0f, 1e-4f);
  // Placed half inside the crate; the next move first pushes it clear.
  cc.transform().setPosition(Vec3(8.8f, 1.02f, 0.0f));
  cc.setEnabled(true);
  cc.move(Vec3(0.0f, -0.05f, 0.0f));
  EXPECT_LT(cc.transform().position().x, 8.5f + 0.01f);
  EXPECT_TRUE(cc.isGrounded());
}

}  // namespace
}  // namespace skirmish
