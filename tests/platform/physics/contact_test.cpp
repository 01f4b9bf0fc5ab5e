/*
 * Steps a small world and checks which contact calls its objects receive, in what order and how
 * often. The trigger tests share one still trigger cube and one ball; they place the ball, step,
 * and compare what each side's ContactLog recorded. Reading a log through take() also empties it,
 * so an expectation covers just the calls since the previous read, and some reads exist only to
 * drop earlier calls. The collision tests build their own scenes and look at the recorded hit
 * details as well.
 */
#include "physics_fixture.h"

namespace skirmish {
namespace {

using test::ContactLog;
using test::kStep;
using test::PhysicsFixture;
using Calls = std::vector<std::string>;

// The zone spans -2 to 2 on each axis and the ball starts at x = 10, so nothing overlaps until a
// test moves something. Members are initialised in the order they are declared, so each object
// must stay declared before the log that is added to it.
class TriggerTest : public PhysicsFixture {
 protected:
  TriggerTest()
      : zone(box("Zone", Vec3(0.0f), Vec3(4.0f))),
        zoneLog(zone.addComponent<ContactLog>()),
        ball(sphere("Ball", Vec3(10.0f, 0.0f, 0.0f), 0.5f)),
        ballLog(ball.addComponent<ContactLog>()) {
    // Only the zone is a trigger; the ball stays a solid collider. Neither has a Rigidbody, so
    // these tests also show that moving a bare transform is enough to raise trigger calls.
    zone.getComponent<BoxCollider>()->setTrigger(true);
  }
  Calls zoneCalls() { return zoneLog.take(); }

  GameObject& zone;
  ContactLog& zoneLog;
  GameObject& ball;
  ContactLog& ballLog;
};

TEST_F(TriggerTest, EnterStayExitOnBothSides) {
  steps(1);
  EXPECT_TRUE(zoneCalls().empty());
  ball.transform().setPosition(Vec3(0.0f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Ball"});
  EXPECT_EQ(ballLog.take(), Calls{"enter:Zone"});
  // The ball's log is left unread here, so its two stays turn up together with the exit in the
  // last check.
  steps(2);
  EXPECT_EQ(zoneCalls(), (Calls{"stay:Ball", "stay:Ball"}));
  ball.transform().setPosition(Vec3(10.0f, 0.0f, 0.0f));
  // The second step shows that the exit is not repeated once the ball is outside.
  steps(2);
  EXPECT_EQ(zoneCalls(), Calls{"exit:Ball"});
  EXPECT_EQ(ballLog.take(), (Calls{"stay:Zone", "stay:Zone", "exit:Zone"}));
}

TEST_F(TriggerTest, ShownInsideEntersOnTheNextStep) {
  ball.setActive(false);
  // Moved while inactive: the ball is already well inside the zone when it is shown, so the enter
  // can't come from a move across the border.
  ball.transform().setPosition(Vec3(0.5f, 0.0f, 0.0f));
  steps(1);
  EXPECT_TRUE(zoneCalls().empty());
  ball.setActive(true);
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Ball"});
  // A trigger created around something already there enters too.
  GameObject& late = box("Late", Vec3(0.5f, 0.0f, 0.0f), Vec3(1.0f));
  // Late spans x = 0 to 1 and lies wholly inside the zone, so it meets another trigger as well as
  // the solid ball. Both are reported, and the check fixes their order too.
  late.getComponent<BoxCollider>()->setTrigger(true);
  auto& lateLog = late.addComponent<ContactLog>();
  steps(1);
  EXPECT_EQ(lateLog.take(), (Calls{"enter:Zone", "enter:Ball"}));
}

TEST_F(TriggerTest, OffAndOnReportsEverythingInsideAgain) {
  ball.transform().setPosition(Vec3(0.0f));
  steps(1);
  zoneCalls();
  auto& trigger = *zone.getComponent<BoxCollider>();
  // No step runs between this and the next check, so the exit has to be raised inside setEnabled()
  // itself. The zone's log gets its exit at the same time, which is why the last check finds it
  // ahead of the new enter.
  trigger.setEnabled(false);
  EXPECT_EQ(ballLog.take(), (Calls{"enter:Zone", "exit:Zone"}));  // at once, while it still exists
  steps(1);
  EXPECT_TRUE(ballLog.take().empty());
  trigger.setEnabled(true);
  steps(1);
  EXPECT_EQ(zoneCalls(), (Calls{"exit:Ball", "enter:Ball"}));
}

TEST_F(TriggerTest, SwitchedOffInItsOwnExitIsNotRaisedAgain) {
  ball.transform().setPosition(Vec3(0.0f));
  // Other spans x = 0.5 to 1.5, so it stays in the zone when the ball leaves.
  GameObject& other = sphere("Other", Vec3(1.0f, 0.0f, 0.0f), 0.5f);
  steps(1);
  zoneCalls();
  auto& trigger = *zone.getComponent<BoxCollider>();
  // The hook runs inside the zone's exit call, so the trigger is switched off while the step is
  // still handing out calls. The log stores a call before running the hook, so exit:Ball is
  // already recorded when Other's exit follows.
  zoneLog.onCall = [&](const std::string& call) {
    if (call == "exit:Ball") trigger.setEnabled(false);
  };
  ball.transform().setPosition(Vec3(10.0f, 0.0f, 0.0f));
  steps(1);
  // Ball left; switching off inside that call ends Other's stay with an exit, once.
  const Calls calls = zoneCalls();
  // Counts are compared instead of the whole list, which leaves the order of the two exits open.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "exit:Ball"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "exit:Other"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stay:Other"), 0);
  steps(2);
  EXPECT_TRUE(zoneCalls().empty());
  (void)other;
}

TEST_F(TriggerTest, DestroyedInsideGivesExitAndNoLaterCall) {
  ball.transform().setPosition(Vec3(0.0f));
  steps(1);
  zoneCalls();
  // The zone must hear of the loss although the ball never moved out. The checks allow stays
  // before the exit but nothing after it, and only one exit over all three steps.
  world.destroy(ball);
  world.step(kStep);
  steps(2);
  const Calls calls = zoneCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "exit:Ball");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "exit:Ball"), 1);
}

TEST_F(TriggerTest, ChildColliderReportsToItsBodyToo) {
  GameObject& carrier = world.createObject("Carrier");
  carrier.transform().setPosition(Vec3(0.0f, 0.0f, 20.0f));
  // The carrier has the body but no collider, and Hand has the collider but no body. Gravity is
  // off so that the carrier stays where the test puts it.
  auto& body = carrier.addComponent<Rigidbody>();
  body.setUseGravity(false);
  auto& carrierLog = carrier.addComponent<ContactLog>();
  GameObject& hand = world.createObject("Hand", &carrier.transform());
  hand.addComponent<SphereCollider>().setRadius(0.5f);
  carrier.transform().setPosition(Vec3(0.0f));
  steps(1);
  // The carrier hears of the contact through its child's collider, while the zone is told of the
  // collider's own object, hence Hand and not Carrier.
  EXPECT_EQ(carrierLog.take(), Calls{"enter:Zone"});
  EXPECT_EQ(zoneCalls(), Calls{"enter:Hand"});
}

// Overlaps of things at rest are kept rather than tested again; what changes without a
// move (layers, ignored pairs) and moves made through a parent or inside a body still count.
TEST_F(TriggerTest, KeptOverlapsFollowFiltersParentsAndBodyChildren) {
  ball.transform().setPosition(Vec3(0.5f, 0.0f, 0.0f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Ball"});
  steps(3);
  EXPECT_EQ(zoneCalls(), (Calls{"stay:Ball", "stay:Ball", "stay:Ball"}));

  ball.setLayer(5);
  // The zone is on layer 0, the default in box(). The ball does not move, so the exit has to come
  // from the changed filter alone.
  physics.setLayersIgnored(0, 5, true);
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"exit:Ball"});
  physics.setLayersIgnored(0, 5, false);
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Ball"});
  Collider& zoneCollider = *zone.getComponent<BoxCollider>();
  Collider& ballCollider = *ball.getComponent<SphereCollider>();
  // This filter names two colliders instead of two layers; passing false as the third argument
  // lifts it again.
  physics.ignoreCollision(zoneCollider, ballCollider);
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"exit:Ball"});
  physics.ignoreCollision(zoneCollider, ballCollider, false);
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Ball"});

  // The trigger carried out by its parent, and a body's collider moved in while the body stays.
  GameObject& holder = world.createObject("Holder");
  // The next step's calls are dropped, so whatever the change of parent reports does not matter
  // here.
  zone.transform().setParent(&holder.transform());
  steps(1);
  zoneCalls();
  // The zone goes along to z = 28 to 32 though its own local position is unchanged, which leaves
  // the ball at z = 0 outside.
  holder.transform().setPosition(Vec3(0.0f, 0.0f, 30.0f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"exit:Ball"});
  GameObject& carrier = world.createObject("Carrier");
  // Hand starts around z = 25 and reaches 25.5, short of the zone's edge at 28. Its later local
  // offset of 5 puts it at z = 30, inside, without the body moving.
  carrier.transform().setPosition(Vec3(0.0f, 0.0f, 25.0f));
  carrier.addComponent<Rigidbody>().setKinematic(true);
  GameObject& hand = world.createObject("Hand", &carrier.transform());
  hand.addComponent<SphereCollider>().setRadius(0.5f);
  steps(1);
  EXPECT_TRUE(zoneCalls().empty());
  hand.transform().setLocalPosition(Vec3(0.0f, 0.0f, 5.0f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Hand"});
}

// A component that leaves stay calls alone still gets enter and exit.
TEST_F(TriggerTest, StayCallsGoOnlyToComponentsThatTakeThem) {
  // Sits on the zone beside the ContactLog, so both see the same overlap. Three steps inside give
  // one enter and two stays, and the stays reach only the log.
  struct EnterExit : Component {
    Calls calls;
    void onTriggerEnter(Collider& other) override { calls.push_back("enter:" + other.gameObject().name()); }
    void onTriggerExit(Collider& other) override { calls.push_back("exit:" + other.gameObject().name()); }
  };
  auto& edges = zone.addComponent<EnterExit>();
  ball.transform().setPosition(Vec3(0.0f));
  steps(3);
  ball.transform().setPosition(Vec3(10.0f, 0.0f, 0.0f));
  steps(1);
  EXPECT_EQ(edges.calls, (Calls{"enter:Ball", "exit:Ball"}));
  EXPECT_FALSE(edges.handlesTriggerStay());
  EXPECT_EQ(zoneCalls(), (Calls{"enter:Ball", "stay:Ball", "stay:Ball", "exit:Ball"}));
  EXPECT_TRUE(zoneLog.handlesTriggerStay());
}

// A carried flag: a trigger sphere on a kinematic body, moved by its transform (each frame
// to its carrier), into a static trigger zone, and out again.
TEST_F(TriggerTest, KinematicTriggerMovedByItsTransformEntersAStaticTrigger) {
  // With radius 1.5 the flag reaches down to z = 6.5 when placed at 8, still clear of the zone's
  // edge at 2. At 0.5 it spans -1 to 2 and overlaps.
  GameObject& flag = sphere("Flag", Vec3(0.0f, 0.0f, 20.0f), 1.5f, true);
  auto& body = flag.addComponent<Rigidbody>();
  body.setKinematic(true);
  auto& flagLog = flag.addComponent<ContactLog>();
  steps(2);
  EXPECT_TRUE(zoneCalls().empty());
  flag.transform().setPosition(Vec3(0.0f, 0.0f, 8.0f));
  steps(1);
  EXPECT_TRUE(zoneCalls().empty());
  flag.transform().setPosition(Vec3(0.0f, 0.0f, 0.5f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"enter:Flag"});
  EXPECT_EQ(flagLog.take(), Calls{"enter:Zone"});
  flag.transform().setPosition(Vec3(0.0f, 0.0f, 20.0f));
  steps(1);
  EXPECT_EQ(zoneCalls(), Calls{"exit:Flag"});
}

// Adds no shared objects: each test sets up its own scene.
class CollisionTest : public PhysicsFixture {};

TEST_F(CollisionTest, FastTransformMovedShotMeetsAThinWall) {
  box("Wall", Vec3(0.0f, 0.0f, 10.0f), Vec3(4.0f, 4.0f, 0.1f));
  GameObject& shot = sphere("Shot", Vec3(0.0f), 0.1f);
  auto& log = shot.addComponent<ContactLog>();
  // 300 units/s: 5 units per frame, fifty times the wall's thickness.
  for (int i = 0; i < 10 && log.collisions.empty(); ++i) {
    shot.transform().translate(Vec3(0.0f, 0.0f, 300.0f / 60.0f), Space::World);
    world.step(1.0f / 60.0f);
  }
  ASSERT_EQ(log.collisions.size(), 1u);
  const Collision& hit = log.collisions.front();
  EXPECT_EQ(hit.gameObject().name(), "Wall");
  // The wall's near face is at 10 - 0.05 = 9.95, and the normal points back at the shot.
  EXPECT_NEAR(hit.point.z, 9.95f, 0.05f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

// A shot that leaps over a thin trigger in one step still enters it (and leaves it the
// next), but not one that lies behind a wall it meets first.
TEST_F(CollisionTest, FastTransformMovedShotEntersTheTriggersItPassesUpToAWall) {
  GameObject& target = box("Target", Vec3(0.0f, 0.0f, 4.0f), Vec3(1.0f, 2.0f, 0.5f));
  target.getComponent<BoxCollider>()->setTrigger(true);
  auto& targetLog = target.addComponent<ContactLog>();
  box("Wall", Vec3(0.0f, 0.0f, 8.0f), Vec3(4.0f, 4.0f, 0.1f));
  GameObject& hidden = box("Hidden", Vec3(0.0f, 0.0f, 9.0f), Vec3(1.0f, 2.0f, 0.5f));
  hidden.getComponent<BoxCollider>()->setTrigger(true);
  auto& hiddenLog = hidden.addComponent<ContactLog>();
  GameObject& shot = sphere("Shot", Vec3(0.0f), 0.05f);
  // One step with the shot at rest at z = 0, so that the jump to 6 counts as a move between steps
  // and not as its starting place.
  world.step(1.0f / 60.0f);
  shot.transform().setPosition(Vec3(0.0f, 0.0f, 6.0f));  // over the target in one step
  world.step(1.0f / 60.0f);
  EXPECT_EQ(targetLog.take(), Calls{"enter:Shot"});
  // The path from 6 to 12 meets the wall's face at 7.95 before Hidden, which begins at 8.75.
  shot.transform().setPosition(Vec3(0.0f, 0.0f, 12.0f));  // into the wall
  world.step(1.0f / 60.0f);
  EXPECT_EQ(targetLog.take(), Calls{"exit:Shot"});
  EXPECT_TRUE(hiddenLog.take().empty()) << "the wall stood in front of it";
}

TEST_F(CollisionTest, FallingBodyEntersOnceWithAnUpNormal) {
  floor();
  GameObject& crate = box("Crate", Vec3(0.0f, 5.0f, 0.0f), Vec3(1.0f));
  crate.addComponent<Rigidbody>();
  auto& log = crate.addComponent<ContactLog>();
  auto& floorLog = world.find("Floor")->addComponent<ContactLog>();
  // Three seconds, enough to land and lie still. Resting on the floor must not add further
  // collision entries.
  steps(150);
  ASSERT_EQ(log.collisions.size(), 1u);
  EXPECT_EQ(log.collisions[0].gameObject().name(), "Floor");
  // Each side's normal points towards the object that receives the call, so the crate sees the
  // floor's normal as up.
  EXPECT_GT(log.collisions[0].normal.y, 0.9f);
  EXPECT_NEAR(log.collisions[0].point.y, 0.0f, 0.05f);
  EXPECT_EQ(floorLog.take(), Calls{"collide:Crate"});
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST_F(CollisionTest, IgnoredPairsDoNotCollide) {
  GameObject& ground = floor();
  GameObject& crate = box("Crate", Vec3(0.0f, 2.0f, 0.0f), Vec3(1.0f));
  crate.addComponent<Rigidbody>();
  auto& log = crate.addComponent<ContactLog>();
  // Set before the first step, so the pair never gets to touch.
  physics.ignoreCollision(*crate.getComponent<Collider>(), *ground.getComponent<Collider>());
  steps(50);
  EXPECT_TRUE(log.collisions.empty());
  // A crate held by the floor would rest at y = 0.5; below -1 it has fallen through.
  EXPECT_LT(crate.transform().position().y, -1.0f);
}

}  // namespace
}  // namespace skirmish
