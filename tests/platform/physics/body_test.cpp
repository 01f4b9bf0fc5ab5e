/*
 * Checks how rigid bodies move under gravity, forces, frozen axes, drag, bounces and moving
 * parents, and which body a collider belongs to. Tests place objects, set the body up, advance by
 * fixed steps, and compare the result with the textbook formula within a tolerance that allows for
 * stepwise integration. Most use the fixture's world; the bounce and repeatability tests build
 * worlds of their own so that no state carries over.
 */
#include "physics_fixture.h"

namespace skirmish {
namespace {

using test::kStep;
using test::PhysicsFixture;

class BodyTest : public PhysicsFixture {
 protected:
  // A unit cube; the collider is there before the body is added.
  Rigidbody& crate(const Vec3& at) {
    GameObject& o = box("Crate", at, Vec3(1.0f));
    return o.addComponent<Rigidbody>();
  }
  Vec3 at(const Rigidbody& b) const { return b.transform().position(); }
};

TEST_F(BodyTest, GravitySwitch) {
  auto& body = crate(Vec3(0.0f, 10.0f, 0.0f));
  body.setUseGravity(false);
  steps(25);
  EXPECT_NEAR(at(body).y, 10.0f, 1e-4f);
  body.setUseGravity(true);
  steps(25);  // half a second: about 1.2 units
  // The formula gives 0.5 * 9.81 * 0.5 * 0.5, about 1.23. Integration in steps differs a little
  // from it, hence the wide tolerance.
  EXPECT_NEAR(at(body).y, 10.0f - 0.5f * 9.81f * 0.25f, 0.15f);
}

TEST_F(BodyTest, KinematicBodiesFollowOnlyTheirTransform) {
  auto& body = crate(Vec3(0.0f, 10.0f, 0.0f));
  body.setKinematic(true);
  // Would throw a dynamic body upwards; on a kinematic one it must have no effect.
  body.addForce(Vec3(0.0f, 1000.0f, 0.0f), ForceMode::Impulse);
  steps(10);
  EXPECT_NEAR(at(body).y, 10.0f, 1e-4f);
  body.transform().setPosition(Vec3(3.0f, 10.0f, 0.0f));
  steps(1);
  EXPECT_NEAR(at(body).x, 3.0f, 1e-4f);
  // Back to dynamic, the body falls again, so the switch works in both directions.
  body.setKinematic(false);
  steps(10);
  EXPECT_LT(at(body).y, 10.0f);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float amount;  // along +X, on a 2 kg body
  float speed;   // expected speed after one step
};

// Uses WithParamInterface because BodyTest already derives from the GoogleTest base class;
// TestWithParam would bring in a second one.
class ForceModeTest : public BodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ModesScaleByMassAndStep) {
  auto& body = crate(Vec3(0.0f, 10.0f, 0.0f));
  body.setUseGravity(false);
  body.setMass(2.0f);
  body.addForce(Vec3(GetParam().amount, 0.0f, 0.0f), GetParam().mode);
  steps(1);
  EXPECT_NEAR(body.velocity().x, GetParam().speed, 1e-3f);
  steps(1);  // forces last one step; impulses are not repeated
  EXPECT_NEAR(body.velocity().x, GetParam().speed, 1e-3f);
}

// Force and acceleration act over one step of 0.02 seconds: 100 / 2 * 0.02 = 1 and 100 * 0.02 = 2.
// The other two ignore the step: an impulse of 4 on 2 kg gives 2, and a velocity change gives 4
// whatever the mass.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"force", ForceMode::Force, 100.0f, 100.0f / 2.0f * kStep},
                                           ForceCase{"acceleration", ForceMode::Acceleration, 100.0f, 100.0f * kStep},
                                           ForceCase{"impulse", ForceMode::Impulse, 4.0f, 2.0f},
                                           ForceCase{"velocityChange", ForceMode::VelocityChange, 4.0f, 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, FrozenAxesHold) {
  floor();
  auto& body = crate(Vec3(0.0f, 3.0f, 0.0f));
  // Frozen y also has to hold against gravity and the upward velocity set below. Only z is left
  // free, and it covers 5 * 20 * 0.02 = 2 units.
  body.setFreezePosition({true, true, false});
  body.setFreezeRotation({true, true, true});
  body.setVelocity(Vec3(5.0f, 5.0f, 5.0f));
  body.addTorque(Vec3(50.0f, 50.0f, 50.0f), ForceMode::Impulse);
  steps(20);
  EXPECT_NEAR(at(body).x, 0.0f, 1e-4f);
  EXPECT_NEAR(at(body).y, 3.0f, 1e-4f);
  EXPECT_NEAR(at(body).z, 5.0f * 20 * kStep, 0.05f);
  EXPECT_NEAR(glm::angle(body.transform().rotation()), 0.0f, 1e-4f);
}

// A bot's hero jumping while its controller walks: the body follows the parent across
// the ground and falls under gravity on its own, landing on the floor.
TEST_F(BodyTest, ADynamicChildIsCarriedByItsMovingParentAndFallsOnItsOwn) {
  floor();
  GameObject& carrier = world.createObject("Carrier");
  Rigidbody& body = crate(Vec3(0.0f, 0.5f, 0.0f));
  body.transform().setParent(&carrier.transform(), false);
  body.transform().setLocalPosition(Vec3(0.0f, 0.5f, 0.0f));
  // Frozen x and z must not stop the body from being carried: after 100 steps the parent is at (5,
  // 0, -2) and the body has to be above it.
  body.setFreezePosition({true, false, true});
  body.setFreezeRotation({true, true, true});
  body.setVelocity(Vec3(0.0f, 8.6f, 0.0f));
  float highest = 0.0f;
  // 100 steps are 2 seconds. The jump lasts about 2 * 8.6 / 9.81 = 1.75, so the body lands while
  // its parent is still moving.
  for (int i = 1; i <= 100; ++i) {
    carrier.transform().setPosition(Vec3(0.05f * static_cast<float>(i), 0.0f, -0.02f * static_cast<float>(i)));
    steps(1);
    highest = std::max(highest, at(body).y);
    EXPECT_NEAR(at(body).x, 0.05f * static_cast<float>(i), 1e-3f) << "step " << i;
    EXPECT_NEAR(at(body).z, -0.02f * static_cast<float>(i), 1e-3f) << "step " << i;
  }
  // 8.6 units/s under 9.81: about 3.8 units up, then back on the floor.
  EXPECT_NEAR(highest, 0.5f + 8.6f * 8.6f / (2.0f * 9.81f), 0.25f);
  steps(50);
  // Half the cube's height above the floor, and its local x has not drifted from the parent.
  EXPECT_NEAR(at(body).y, 0.5f, 0.05f);
  EXPECT_NEAR(body.transform().localPosition().x, 0.0f, 1e-3f);
}

// A body beside a character mover follows it, unless the mover is switched off (a bot's
// hero, whose jump is a falling body).
TEST_F(BodyTest, ABodyBesideASwitchedOffMoverFalls) {
  CapsuleMover& m = mover(Vec3(0.0f, 10.0f, 0.0f));
  m.setEnabled(false);
  Rigidbody& body = m.gameObject().addComponent<Rigidbody>();
  // Goes through kinematic and back, so the body has to become dynamic again with the disabled
  // mover beside it.
  body.setKinematic(true);
  body.setKinematic(false);
  steps(25);
  EXPECT_LT(at(body).y, 10.0f);
}

TEST_F(BodyTest, DragSlowsExponentially) {
  auto& body = crate(Vec3(0.0f, 10.0f, 0.0f));
  body.setUseGravity(false);
  body.setDrag(1.0f);
  body.setVelocity(Vec3(10.0f, 0.0f, 0.0f));
  steps(50);
  // 50 steps make one second, so drag 1 leaves 10 * exp(-1), about 3.7.
  EXPECT_NEAR(body.velocity().x, 10.0f * std::exp(-1.0f), 0.3f);
}

// A ball thrown at a wall: a bouncy ball comes back off a dead wall (the livelier of the
// two surfaces decides), a dead one stops there.
TEST_F(BodyTest, BouncinessOfEitherSurfaceSendsABallBack) {
  struct Case {
    float ball;
    float wall;
    bool back;
  };
  for (const Case c : {Case{0.0f, 0.0f, false}, Case{0.8f, 0.0f, true}, Case{0.0f, 0.8f, true}}) {
    World w;
    PhysicsWorld& physics = addPhysics(w);
    w.setFixedDeltaTime(kStep);
    // Without gravity the ball flies straight along z. It touches the wall's face at z = 4.5 when
    // its centre is at 4.3, after about 0.43 of the one second that is run.
    physics.setGravity(Vec3(0.0f));
    GameObject& wall = w.createObject("Wall");
    wall.transform().setPosition(Vec3(0.0f, 0.0f, 5.0f));
    auto& wallShape = wall.addComponent<BoxCollider>();
    wallShape.setSize(Vec3(10.0f, 10.0f, 1.0f));
    wallShape.setBounciness(c.wall);
    GameObject& ball = w.createObject("Ball");
    auto& ballShape = ball.addComponent<SphereCollider>();
    ballShape.setRadius(0.2f);
    ballShape.setBounciness(c.ball);
    auto& body = ball.addComponent<Rigidbody>();
    body.setVelocity(Vec3(0.0f, 0.0f, 10.0f));
    for (int i = 0; i < 50; ++i) w.step(kStep);
    // The limit of -1 tells a real bounce from the slight push back a dead contact may leave.
    EXPECT_EQ(body.velocity().z < -1.0f, c.back) << "ball " << c.ball << ", wall " << c.wall;
    EXPECT_LT(ball.transform().position().z, 4.5f) << "the ball never passes the wall";
  }
}

// The body a collider belongs to follows the hierarchy: found again after a body is
// added, switched off or destroyed, or the collider moves under another parent.
TEST_F(BodyTest, TheAttachedBodyFollowsTheHierarchy) {
  GameObject& first = world.createObject("First");
  GameObject& second = world.createObject("Second");
  // Has a collider but no body of its own, so the answer has to come from its parents.
  GameObject& part = world.createObject("Part", &first.transform());
  auto& collider = part.addComponent<BoxCollider>();
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
  auto& firstBody = first.addComponent<Rigidbody>();
  EXPECT_EQ(collider.attachedRigidbody(), &firstBody);
  // Each check follows its change directly, with no step in between, so a remembered body must be
  // dropped or found again at once.
  firstBody.setEnabled(false);
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
  firstBody.setEnabled(true);
  auto& secondBody = second.addComponent<Rigidbody>();
  part.transform().setParent(&second.transform());
  EXPECT_EQ(collider.attachedRigidbody(), &secondBody);
  second.setActive(false);
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
  second.setActive(true);
  // The body stops counting as soon as its destruction is asked for, without waiting for a step.
  world.destroy(secondBody);
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
}

TEST_F(BodyTest, SameInputSameRun) {
  auto run = [](World& w) {
    w.setFixedDeltaTime(kStep);
    addPhysics(w);
    GameObject& ground = w.createObject("Floor");
    ground.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    ground.addComponent<BoxCollider>().setSize(Vec3(40.0f, 1.0f, 40.0f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 6; ++i) {
      GameObject& o = w.createObject("Crate");
      // Unit crates stacked 1.1 apart, shifted and turned by growing amounts, so that they can
      // topple and knock into each other. Many contacts give any difference in order a chance to
      // show.
      o.transform().setPositionAndRotation(Vec3(0.3f * i, 1.0f + 1.1f * i, 0.1f * i), quatFromEuler(Vec3(10.0f * i)));
      o.addComponent<BoxCollider>();
      bodies.push_back(&o.addComponent<Rigidbody>());
    }
    for (int i = 0; i < 200; ++i) w.step(kStep);
    std::vector<float> out;
    for (Rigidbody* b : bodies) {
      const Vec3 p = b->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  World a;
  World b;
  // Compared exactly, without a tolerance: after 200 steps two worlds with equal input must agree
  // to the last bit.
  EXPECT_EQ(run(a), run(b));
}

}  // namespace
}  // namespace skirmish
