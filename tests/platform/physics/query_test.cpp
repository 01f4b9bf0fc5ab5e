/*
 * Checks raycasts, linecasts and sphere queries against a fixed row of shapes along +Z. Seen from
 * the origin, the trigger Zone spans z = 1 to 3, Near 4 to 6 on layer 9 and Far 9 to 11 on layer
 * 10, and the expected distances are those near faces. Queries work on newly created objects
 * without a step; only the test that moves a collider steps first.
 */
#include "physics_fixture.h"

namespace skirmish {
namespace {

using test::PhysicsFixture;

class QueryTest : public PhysicsFixture {
 protected:
  QueryTest() {
    box("Near", Vec3(0.0f, 0.0f, 5.0f), Vec3(2.0f), 9);
    box("Far", Vec3(0.0f, 0.0f, 10.0f), Vec3(2.0f), 10);
    sphere("Zone", Vec3(0.0f, 0.0f, 2.0f), 1.0f, true);
  }
};

struct RayCase {
  const char* name;
  LayerMask mask;
  QueryTriggers triggers;
  const char* expected;  // null: no hit
  float distance;
};

class RayMaskTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayMaskTest, FirstHitHonoursMaskAndTriggers) {
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool found = physics.raycast(Vec3(0.0f), kForward, hit, 100.0f, c.mask, c.triggers);
  ASSERT_EQ(found, c.expected != nullptr);
  // For an expected miss there is no hit to look at, and c.expected is null.
  if (!found) return;
  EXPECT_EQ(hit.gameObject().name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  // The ray starts at the origin and runs along +Z, so the distance and the point's z are the same
  // number.
  EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

// The rows differ in mask and trigger mode only. Zone is hit first at 2 - 1 = 1 when triggers
// count; the last row shows that the mask applies to triggers too.
INSTANTIATE_TEST_SUITE_P(Masks, RayMaskTest,
                         ::testing::Values(RayCase{"all", kAllLayers, QueryTriggers::Ignore, "Near", 4.0f},
                                           RayCase{"triggers", kAllLayers, QueryTriggers::Collide, "Zone", 1.0f},
                                           RayCase{"farOnly", layerBit(10), QueryTriggers::Ignore, "Far", 9.0f},
                                           RayCase{"none", layerBit(3), QueryTriggers::Collide, nullptr, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RayEndsAtItsLengthAndIgnoresTheShapeItStartsIn) {
  // Ends before Near's face at 4. It does pass through Zone, so this also shows that triggers are
  // left out by default.
  EXPECT_FALSE(physics.raycast(Vec3(0.0f), kForward, 3.5f));
  EXPECT_FALSE(physics.linecast(Vec3(0.0f), Vec3(0.0f, 0.0f, 3.9f)));
  RaycastHit hit;
  // The mask lets the line pass through Near, which stands in the way.
  ASSERT_TRUE(physics.linecast(Vec3(0.0f), Vec3(0.0f, 0.0f, 20.0f), hit, layerBit(10)));
  EXPECT_EQ(hit.gameObject().name(), "Far");
  // Starts at Near's centre, so the first hit is the next shape along.
  ASSERT_TRUE(physics.raycast(Vec3(0.0f, 0.0f, 5.0f), kForward, hit));
  EXPECT_EQ(hit.gameObject().name(), "Far");
  // A zero direction gives no hit.
  EXPECT_FALSE(physics.raycast(Vec3(0.0f), Vec3(0.0f), 10.0f));
}

TEST_F(QueryTest, SphereCheckAndOverlapHonourMasksAndTriggers) {
  EXPECT_FALSE(physics.checkSphere(Vec3(0.0f, 0.0f, 2.0f), 0.5f));
  EXPECT_TRUE(physics.checkSphere(Vec3(0.0f, 0.0f, 2.0f), 0.5f, kAllLayers, QueryTriggers::Collide));
  // The sphere reaches z = 4.1, just past Near's face at 4.
  EXPECT_TRUE(physics.checkSphere(Vec3(0.0f, 0.0f, 3.5f), 0.6f, layerBit(9)));
  EXPECT_FALSE(physics.checkSphere(Vec3(0.0f, 0.0f, 3.5f), 0.6f, layerBit(10)));

  std::vector<Collider*> found;
  // Far is nearer to this centre than Near is, so it comes first.
  EXPECT_EQ(physics.overlapSphere(Vec3(0.0f, 0.0f, 8.0f), 4.0f, found, kAllLayers, QueryTriggers::Collide), 2u);
  // The sphere covers z = 4 to 12, so Zone, ending at 3, is out of reach even with triggers
  // counted. Far's face is 1 from the centre and Near's is 2.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject().name(), "Far");
  EXPECT_EQ(found[1]->gameObject().name(), "Near");
  // The vector is used again without clearing: each query replaces the earlier results.
  physics.overlapSphere(Vec3(0.0f, 0.0f, 3.0f), 10.0f, found);
  ASSERT_EQ(found.size(), 2u);  // the trigger is skipped
  EXPECT_EQ(found[0]->gameObject().name(), "Near");
  physics.overlapSphere(Vec3(0.0f, 0.0f, 3.0f), 10.0f, found, layerBit(10));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject().name(), "Far");
}

TEST_F(QueryTest, GroundProbeWithAMask) {
  GameObject& ground = box("Ground", Vec3(0.0f, -0.5f, -20.0f), Vec3(10.0f, 1.0f, 10.0f), 12);
  // The probe's radius of 0.4 reaches y = -0.3, below the ground's top at 0. Raised by 1 it ends
  // at 0.7 and misses.
  const Vec3 feet(0.0f, 0.1f, -20.0f);
  EXPECT_TRUE(physics.checkSphere(feet, 0.4f, layerBit(12)));
  EXPECT_FALSE(physics.checkSphere(feet, 0.4f, layerBit(9) | layerBit(10)));
  EXPECT_FALSE(physics.checkSphere(feet + Vec3(0.0f, 1.0f, 0.0f), 0.4f, layerBit(12)));
  // No step follows, so hiding the object must take effect on the very next query.
  ground.setActive(false);
  EXPECT_FALSE(physics.checkSphere(feet, 0.4f, layerBit(12)));
}

TEST_F(QueryTest, MovedCollidersAreFoundAfterTheNextStep) {
  GameObject& near = *world.find("Near");
  near.transform().setPosition(Vec3(0.0f, 0.0f, 7.0f));
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(0.0f), kForward, hit));
  // Near's face moves along with it, from 4 to 7 - 1 = 6.
  EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
}

}  // namespace
}  // namespace skirmish
