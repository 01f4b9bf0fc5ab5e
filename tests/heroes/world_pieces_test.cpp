/*
 * Checks timed pieces of the scene one by one: a cage wearing out, a cage being placed, a ragdoll,
 * a thrown body and a pick-up ring. Each test builds its objects in code, in a fresh world that
 * the fixture has given physics, animation, UI and a running match clock. It then advances the
 * world in fixed steps and compares the state before and after a time limit. Device time comes
 * from a clock the test can also move by itself, which is how the cage meets time that passed
 * without frames.
 */
#include <gtest/gtest.h>

#include "heroes/cage_controller.h"
#include "heroes/cage_placer.h"
#include "heroes/ejected_body.h"
#include "heroes/item_pick_up.h"
#include "heroes/ragdoll.h"
#include "match/match_clock.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "tests/platform/physics/physics_fixture.h"

namespace skirmish {
namespace {

// A device clock that can jump, as it does while the app sits in the background.
class JumpingClock final : public WallClock {
 public:
  UtcTime now() const override { return now_; }
  void advance(double seconds) override {
    // The cast is needed because a duration in fractional seconds does not convert implicitly to a
    // coarser whole-number tick. Any part of a tick left over is dropped.
    now_ += std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(seconds));
  }

 private:
  // A fixed starting instant keeps the tests independent of the machine's date.
  UtcTime now_{std::chrono::seconds(1'800'000'000)};
};

// The options own the clock, and the world built from them takes it over. The caller only gets a
// plain pointer, taken before the move empties `c`, and must not use it after the world is gone.
WorldOptions withClock(JumpingClock*& clock) {
  WorldOptions o;
  auto c = std::make_unique<JumpingClock>();
  clock = c.get();
  o.clock = std::move(c);
  return o;
}

class WorldPieces : public ::testing::Test {
 protected:
  WorldPieces() : world(withClock(clock)), physics(addPhysics(world)) {
    world.setFixedDeltaTime(test::kStep);
    addAnimation(world);
    ui::addUi(world);
    world.createObject("Clock").addComponent<MatchClock>().StartCountTime();
  }
  void runFor(float seconds) {
    // Adding 0.5 rounds to the nearest whole step. Without it, a quotient that comes out as 4.9999
    // would be cut to 4 steps and the run would end one step early.
    for (int i = 0; i < static_cast<int>(seconds / test::kStep + 0.5f); ++i) world.step(test::kStep);
  }
  GameObject& solidBox(const std::string& name, const Vec3& at, const Vec3& size, int layer = 0) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setSize(size);
    return o;
  }
  // With a maximum of 200, a cage given 10 s loses 20 health a second. The caller still has to
  // start it.
  CageController& cage(float timeCage) {
    GameObject& o = world.createObject("Cage");
    auto& c = o.addComponent<CageController>();
    c.maxHealth = 200;
    c.timeCage = timeCage;
    c.healthFill = world.createObject("Fill", &o.transform()).addComponent<ui::Image>();
    return c;
  }

  // Members are initialised in the order declared here, and that order matters. `clock` is set to
  // null first, then building `world` fills it through withClock, and `physics` needs the finished
  // world. Declared after `world`, `clock` would be reset to null.
  JumpingClock* clock = nullptr;
  World world;
  PhysicsWorld& physics;
};

TEST_F(WorldPieces, ACageWearsOutInItsTimeAndCountsTimeAwayFromTheApp) {
  CageController& c = cage(10.0f);
  c.StartCage();
  runFor(5.0f);
  // Half of the 10 s is gone, so 200 * 5 / 10 = 100 is left and the bar is half full. The
  // tolerance of 3 is worth 0.15 s of wear.
  EXPECT_NEAR(c.value(), 100.0f, 3.0f);
  EXPECT_NEAR(c.timeRemaining, 5, 1);
  EXPECT_NEAR(c.healthFill->fillAmount(), 0.5f, 0.02f);
  world.setPaused(true);
  clock->advance(3.0);  // three seconds in the background, no frames
  world.setPaused(false);
  runFor(0.2f);
  // 5.2 s of frames and 3 s away leave 1.8 s of 10, so the value is about 36. Had the time away
  // been ignored, it would be about 96.
  EXPECT_NEAR(c.value(), 200.0f * (10.0f - 5.2f - 3.0f) / 10.0f, 3.0f);
  EXPECT_FALSE(c.isFree);
  runFor(2.5f);
  // 10.7 s have now counted against the cage's 10. The value stops at exactly 0 instead of going
  // negative.
  EXPECT_EQ(c.value(), 0.0f);
  EXPECT_TRUE(c.isFree);
  EXPECT_EQ(c.timeRemaining, 0);
}

TEST_F(WorldPieces, APlacedCageSlidesSidewaysOffAnotherCageThenShows) {
  // This cage spans x from -1 to 1. The hero's 1.8 wide check box, centred at x 0.8, reaches from
  // -0.1 to 1.7 and so overlaps it. They part once the hero passes x = 1 + 0.9 = 1.9, the bound
  // expected below.
  solidBox("OtherCage", Vec3(0.0f, 1.0f, 0.0f), Vec3(2.0f), CagePlacer::kCageLayer);
  GameObject& hero = world.createObject("Hero");
  hero.transform().setPosition(Vec3(0.8f, 0.3f, 0.0f));
  hero.transform().setRotation(quatFromEuler(Vec3(0.0f, 90.0f, 0.0f)));
  hero.addComponent<Rigidbody>().setKinematic(true);
  GameObject& check = world.createObject("CagePlacer", &hero.transform());
  check.transform().setLocalPosition(Vec3(0.0f, 0.7f, 0.0f));
  auto& box = check.addComponent<BoxCollider>();
  box.setSize(Vec3(1.8f));
  box.setTrigger(true);
  box.setEnabled(false);
  CageController& placed = cage(10.0f);
  // Hidden beforehand, so that finding it active at the end proves the placer showed it.
  placed.gameObject().setActive(false);
  auto& checker = check.addComponent<CagePlacer>();
  checker.boxCollider = box;
  checker.character = hero;
  checker.cageController = placed;
  checker.speed = 20.0f;
  runFor(0.1f);
  checker.StartActive();
  runFor(3.0f);
  const Vec3 at = hero.transform().position();
  EXPECT_GT(at.x, 1.9f) << "pushed clear of the other cage, away from it";
  EXPECT_NEAR(at.z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(at.y, 0.3f) << "the push is horizontal";
  EXPECT_FALSE(box.enabled());
  // The hero began turned 90 degrees, where w is about 0.71. A w of 1 or -1 both mean no rotation,
  // hence the absolute value.
  EXPECT_NEAR(std::abs(hero.transform().rotation().w), 1.0f, 1e-5f) << "stands upright again";
  EXPECT_TRUE(placed.gameObject().activeSelf());
}

TEST_F(WorldPieces, ARagdollFallsLimpForAWhileAndNeverHitsItsMainCollider) {
  solidBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
  GameObject& body = world.createObject("Body");
  body.setActive(false);  // set up as a template is: fields first, then awake
  body.transform().setPosition(Vec3(0.0f, 3.0f, 0.0f));
  auto& main = body.addComponent<CapsuleCollider>();
  auto& animator = body.addComponent<Animator>();
  auto& ragdoll = body.addComponent<Ragdoll>();
  ragdoll.mainCollider = main;
  ragdoll.animator = animator;
  // The limbs have no joints, so each falls on its own. Limb 0 sits at the body's origin, 3 m
  // above the floor's top, which leaves room for the fall of over 1 m checked below.
  for (int i = 0; i < 2; ++i) {
    GameObject& limb = world.createObject("Limb" + std::to_string(i), &body.transform());
    limb.transform().setLocalPosition(Vec3(0.0f, 0.5f * static_cast<float>(i), 0.0f));
    auto& s = limb.addComponent<SphereCollider>();
    s.setRadius(0.2f);
    limb.addComponent<Rigidbody>();
    ragdoll.col.push_back(s);
  }
  body.setActive(true);
  runFor(0.5f);
  Collider& limb = *ragdoll.col[0];
  Rigidbody& limbBody = *limb.gameObject().getComponent<Rigidbody>();
  EXPECT_FALSE(limbBody.useGravity());
  EXPECT_FALSE(limb.enabled());
  EXPECT_TRUE(main.enabled());
  EXPECT_TRUE(physics.isIgnored(limb, main));
  const float heldAt = limb.transform().position().y;
  ragdoll.SetRagdoll(true);
  runFor(1.0f);
  EXPECT_FALSE(animator.enabled());
  EXPECT_FALSE(main.enabled());
  EXPECT_TRUE(limb.enabled());
  EXPECT_LT(limb.transform().position().y, heldAt - 1.0f) << "a limp limb falls";
  runFor(3.0f);
  // 4 s have run since SetRagdoll(true), so the 3.5 s limit is past. The limbs are switched off by
  // then, while the animator and main collider wait for SetRagdoll(false).
  EXPECT_FALSE(limbBody.useGravity()) << "at rest 3.5 s after going limp";
  EXPECT_FALSE(limb.enabled());
  ragdoll.SetRagdoll(false);
  EXPECT_TRUE(animator.enabled());
  EXPECT_TRUE(main.enabled());
}

TEST_F(WorldPieces, AnEjectedBodyFliesBackDropsOnItsFirstHitAndGoes) {
  // The wall's near face is at z = -2.5 and the body's back at -0.25, so it flies 2.25 m before
  // the hit. The check after 0.1 s therefore sees it still in flight, without gravity.
  solidBox("Wall", Vec3(0.0f, 1.0f, -3.0f), Vec3(10.0f, 10.0f, 1.0f));
  GameObject& drop = world.createObject("Drop");
  drop.transform().setPosition(Vec3(0.0f, 2.0f, 0.0f));
  drop.addComponent<BoxCollider>().setSize(Vec3(0.5f, 1.8f, 0.5f));
  auto& body = drop.addComponent<Rigidbody>();
  body.setMass(70.0f);
  body.setUseGravity(false);
  auto& animator = drop.addComponent<Animator>();
  ASSERT_TRUE(animator.setController("animators/heroes/Soldier_TPS.json"));
  auto& controller = drop.addComponent<EjectedBody>();
  controller.mBody = body;
  controller.animator = animator;
  // The handle turns false once the object is destroyed, whereas the plain reference `drop` would
  // dangle and must not be read at the end.
  Ref<GameObject> handle = drop;
  runFor(0.1f);
  EXPECT_LT(body.velocity().z, -1.0f) << "thrown along the world's back axis";
  EXPECT_FALSE(body.useGravity());
  runFor(1.5f);
  EXPECT_TRUE(body.useGravity()) << "it hit the wall";
  EXPECT_EQ(animator.getInteger("DeathType"), 0);
  runFor(3.5f);
  EXPECT_FALSE(handle) << "gone 5 s after it started";
}

TEST_F(WorldPieces, APickUpStillRunningAfterTheCheckIsDropped) {
  GameObject& ringObject = world.createObject("Ring");
  auto& ring = world.createObject("PickUp").addComponent<ItemPickUp>();
  ring.cicle = ringObject;
  auto& fill = ringObject.addComponent<ui::Image>();
  ring.cicleFill = fill;
  // Both passes share one ring, and the first leaves it hidden and emptied, so each pass sets its
  // starting state again.
  for (const bool stillPicking : {true, false}) {
    ringObject.setActive(true);
    fill.setFillAmount(0.7f);
    ring.pickuping = true;
    ring.StartCheck();
    runFor(1.9f);
    EXPECT_TRUE(ringObject.activeSelf()) << "not before 2 s";
    // The flag is true when the check starts and changes only at 1.9 s, so its value when the 2 s
    // are up decides. Still picking, the ring is hidden and its fill goes to 0; otherwise both
    // stay as they were, with the fill at 0.7.
    ring.pickuping = stillPicking;
    runFor(0.2f);
    EXPECT_EQ(ringObject.activeSelf(), !stillPicking);
    EXPECT_EQ(fill.fillAmount(), stillPicking ? 0.0f : 0.7f);
  }
}

}  // namespace
}  // namespace skirmish
