/*
 * Tests walking, looking, jumping, projectiles, the twin-stick controller, the spine solver and an
 * angle smoother in a single local world, without a network. Apart from the smoother's, each test
 * builds a HeroStage, steps its world and reads back positions, velocities or whether an object
 * still exists. A hero walks only when Move or DriveFromInput is called after a step, so a test
 * that merely steps the world leaves his velocity as it was last set. Projectiles are held in a
 * Ref, which turns false when the object is destroyed, so their removal can be checked without
 * following a dead pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "heroes/aim_solver.h"
#include "heroes/damage.h"
#include "heroes/projectiles/grenade.h"
#include "heroes/projectiles/projectile.h"
#include "heroes/twin_stick/bullet.h"
#include "heroes/twin_stick/movement.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {
namespace {

TEST(MovementLook, PitchStaysWithinEightyDegreesHoweverFarThePlayerDrags) {
  HeroStage stage;
  ASSERT_NE(stage.movement, nullptr);
  const GameObject& pivot = *stage.movement->FPS;
  // A positive drag lowers the pitch, so the three drags run into the +80 stop, then the -80 stop,
  // then come slightly back off it.
  for (float drag : {-100000.0f, 100000.0f, -3.0f}) {
    stage.movement->Look(Vec2(0.0f, drag));
    EXPECT_LE(std::abs(stage.movement->pitch()), 80.0f);
    // deltaAngle compares directions rather than numbers: an Euler angle of 280 and a pitch of -80
    // count as equal.
    EXPECT_NEAR(deltaAngle(pivot.transform().localEulerAngles().x, stage.movement->pitch()), 0.0f, 0.01f);
  }
  stage.movement->Look(Vec2(0.0f, 100000.0f));
  EXPECT_FLOAT_EQ(stage.movement->pitch(), -80.0f);
  stage.movement->Look(Vec2(360.0f, 0.0f));  // 90 degrees of yaw at 0.25 per pixel
  EXPECT_NEAR(stage.hero->transform().forward().x, 1.0f, 1e-3f);
}

// Adding two full axes without limiting the length would make the diagonal about 1.41 times as
// fast, far outside the 0.02 tolerance.
TEST(MovementWalk, TwoDirectionKeysMoveAsFastAsOneAndNoKeyStaysPut) {
  float distance[3] = {};
  for (int keys = 0; keys <= 2; ++keys) {
    // Each key count gets a fresh stage, so all three walks start from the same spot and state.
    // Twelve frames keep the walk short, as the floor ends two units from its centre.
    HeroStage stage;
    stage.land();
    InputState& input = stage.world->input();
    input.setAxis("Vertical", keys >= 1 ? 1.0f : 0.0f);
    input.setAxis("Horizontal", keys == 2 ? 1.0f : 0.0f);
    const Vec3 from = stage.hero->transform().position();
    for (int i = 0; i < 12; ++i) {
      stage.world->step();
      stage.movement->DriveFromInput(input);
    }
    const Vec3 moved = stage.hero->transform().position() - from;
    // Only the horizontal part counts, so a change in height cannot pass for walking.
    distance[keys] = glm::length(Vec2(moved.x, moved.z));
  }
  EXPECT_NEAR(distance[0], 0.0f, 1e-4f);
  EXPECT_GT(distance[1], 0.5f);
  EXPECT_NEAR(distance[1], distance[2], 0.02f);
}

struct JumpCase {
  std::string name;
  std::string hero;
  bool walkOffLedge;  // airborne by walking off the floor's edge, else by a jump
  bool dieInAir;
  int airJumps;  // jumps that take effect out of three tries in the air
};

class MovementJump : public ::testing::TestWithParam<JumpCase> {};

// Brings the hero into the air in one of two ways, tries three jumps there and counts those that
// take effect. A living hero must then land and be able to jump at full speed again.
TEST_P(MovementJump, AirJumpsFollowTheRules) {
  const JumpCase& c = GetParam();
  HeroStage stage(c.hero);
  ASSERT_TRUE(stage.land());
  CharacterMovement& m = *stage.movement;
  if (c.walkOffLedge) {
    // The floor ends at z = 2 and the next ground lies at y = -10, so walking along +z leads to a
    // long drop with time for three tries. The frame limit stops the loop if he never leaves the
    // floor.
    for (int i = 0; i < 180 && m.grounded(); ++i) stage.walk(Vec3(0.0f, 0.0f, 1.0f));
    stage.walk(Vec3(0.0f), 10);
  } else {
    m.Jump();
    ASSERT_FLOAT_EQ(m.currentVelocity().y, m.jumpSpeed());
    // Waits until he is a unit above the floor, so that the tries below are made well clear of the
    // ground.
    for (int i = 0; i < 60 && stage.hero->transform().position().y < 1.0f; ++i) stage.walk(Vec3(0.0f));
  }
  ASSERT_FALSE(m.grounded());
  ASSERT_TRUE(m.jumping()) << "leaving the ground counts as a jump";
  if (c.dieInAir) stage.hero->death = true;
  int took = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Velocity is read just before and just after Jump with no step between, so gravity cannot
    // change it and any difference means that the jump took.
    const float before = m.currentVelocity().y;
    m.Jump();
    if (m.currentVelocity().y != before) ++took;
    const float height = stage.hero->transform().position().y;
    stage.walk(Vec3(0.0f), 10);
    if (c.dieInAir) {
      EXPECT_LT(stage.hero->transform().position().y, height) << "a dead hero keeps falling";
    }
  }
  EXPECT_EQ(took, c.airJumps);
  if (c.dieInAir) return;
  // This matters most for the Scout, who has spent his one air jump by now and must get his ground
  // jump back.
  ASSERT_TRUE(stage.land());
  m.Jump();
  EXPECT_FLOAT_EQ(m.currentVelocity().y, m.jumpSpeed()) << "landing allows a jump again";
}

INSTANTIATE_TEST_SUITE_P(Cases, MovementJump,
                         ::testing::Values(JumpCase{"WalkingOffALedgeBlocksJumping", "Soldier", true, false, 0},
                                           JumpCase{"ASoldierHasNoAirJump", "Soldier", false, false, 0},
                                           JumpCase{"TheScoutHasOneAirJump", "Scout", false, false, 1},
                                           JumpCase{"ADeadHeroInTheAirKeepsFalling", "Soldier", true, true, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(MovementEndGame, AfterTheMatchNoHeroMovesLooksOrJumps) {
  HeroStage stage;
  // He must be standing before the match ends; otherwise a fall could change the position that is
  // compared below.
  ASSERT_TRUE(stage.land());
  CharacterMovement& m = *stage.movement;
  m.EndGame();
  const Vec3 at = stage.hero->transform().position();
  m.Look(Vec2(200.0f, 200.0f));
  m.Jump();
  stage.walk(Vec3(1.0f, 0.0f, 1.0f), 30);
  EXPECT_NEAR(glm::distance(stage.hero->transform().position(), at), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m.pitch(), 0.0f);
  EXPECT_FLOAT_EQ(m.yaw(), 0.0f);
}

// Fires a rocket from `from` along `direction` for the stage's hero.
Projectile* fireRocket(HeroStage& stage, Vec3 from, Vec3 direction) {
  auto made = stage.world->instantiate("Projectiles/Rocket", from, lookRotation(direction, kForward));
  if (!made) return nullptr;
  auto* rocket = made.value()->getComponent<Projectile>();
  // Attacker and damage are filled in before the world steps again, so the rocket carries both by
  // the time it strikes.
  rocket->damageManager->SetAttacker(*stage.hero);
  rocket->damageManager->damage = 50.0f;
  return rocket;
}

struct RocketJumpCase {
  std::string name;
  Vec3 from;
  Vec3 direction;
  bool bot;
  bool lifts;
};

class RocketJump : public ::testing::TestWithParam<RocketJumpCase> {};

// Fires one rocket and waits for it to burst. Where it bursts and whether the shooter is a bot
// decide if he is thrown upwards.
TEST_P(RocketJump, ABlastNearTheShootersFeetLiftsHim) {
  const RocketJumpCase& c = GetParam();
  HeroStage stage;
  // The underside is at y = 4, so the shot fired upwards from 3.2 strikes more than three units
  // above his feet.
  addBox(*stage.world, "Ceiling", Vec3(0.0f, 4.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f));
  // The near face is at z = 11.5, ten units from the muzzle at z = 1.5.
  addBox(*stage.world, "FarWall", Vec3(0.0f, 1.0f, 12.0f), Vec3(8.0f, 6.0f, 1.0f), 0);
  ASSERT_TRUE(stage.land());
  stage.hero->isBot = c.bot;
  Ref<Projectile> rocket = fireRocket(stage, c.from, c.direction);
  ASSERT_TRUE(rocket);
  // Move is not called while the rocket flies, so the speed given by the blast can be compared
  // exactly. Without a lift, the downward speed from his landing is still there.
  for (int i = 0; i < 120 && rocket; ++i) stage.world->step();
  ASSERT_FALSE(rocket) << "the rocket struck something";
  if (c.lifts) {
    EXPECT_FLOAT_EQ(stage.movement->currentVelocity().y, 25.0f) << "power 2.5";
  } else {
    EXPECT_LT(stage.movement->currentVelocity().y, 0.0f);
  }
}

// ABotShooter repeats AtTheFeet in everything but the bot flag, so that flag alone accounts for
// the different result.
INSTANTIATE_TEST_SUITE_P(
    Cases, RocketJump,
    ::testing::Values(RocketJumpCase{"AtTheFeet", Vec3(0.0f, 1.0f, 1.5f), Vec3(0.0f, -1.0f, 0.0f), false, true},
                      RocketJumpCase{"ThreeUnitsUp", Vec3(0.0f, 3.2f, 1.5f), Vec3(0.0f, 1.0f, 0.0f), false, false},
                      RocketJumpCase{"ABotShooter", Vec3(0.0f, 1.0f, 1.5f), Vec3(0.0f, -1.0f, 0.0f), true, false},
                      // A level shot at a wall ten units off goes off below the +3 line but too far.
                      RocketJumpCase{"AFarLevelShot", Vec3(0.0f, 1.0f, 1.5f), Vec3(0.0f, 0.0f, 1.0f), false, false}),
    [](const auto& info) { return info.param.name; });

TEST(Grenade, AWallSendsItBackWithoutSettingItOffAndTheFuseEndsItOnce) {
  HeroStage stage;
  addBox(*stage.world, "Wall", Vec3(0.0f, 1.5f, 3.0f), Vec3(4.0f, 3.0f, 0.4f), 0);
  addBox(*stage.world, "Yard", Vec3(0.0f, -0.5f, 0.0f), Vec3(12.0f, 1.0f, 12.0f));  // room to bounce about
  ASSERT_TRUE(stage.land());
  auto made = stage.world->instantiate("Projectiles/Grenade", Vec3(0.0f, 1.5f, 1.0f), kIdentityRotation);
  ASSERT_TRUE(made);
  Ref<Grenade> nade = made.value()->getComponent<Grenade>();
  nade->SetupNade(*stage.hero, 40.0f);
  // The checks at 2.5 s and 3.1 s bracket the fuse. The last run takes the total to 6.1 s, which
  // is three seconds after even the latest blast that the second check allows.
  stage.world->runFor(2.5);
  ASSERT_TRUE(nade);
  EXPECT_FALSE(nade->exploded()) << "walls do not set it off";
  EXPECT_LT(nade->transform().position().z, 3.0f) << "it bounces off the wall, never through it";
  stage.world->runFor(0.6);
  ASSERT_TRUE(nade);
  EXPECT_TRUE(nade->exploded());
  EXPECT_TRUE(nade->colliderDamage->activeSelf()) << "the blast zone is out";
  stage.world->runFor(3.0);
  EXPECT_FALSE(nade) << "removed three seconds after the blast";
}

struct GrenadeTouchCase {
  std::string name;
  bool enemy;
};

class GrenadeTouch : public ::testing::TestWithParam<GrenadeTouchCase> {};

// An ally in its way lets it roll on to its fuse; an enemy sets it off at once, and the fuse
// then sets off nothing more.
TEST_P(GrenadeTouch, OnlyAnEnemySetsItOffAndOnlyOnce) {
  HeroStage stage;
  addBox(*stage.world, "Yard", Vec3(0.0f, -0.5f, 0.0f), Vec3(12.0f, 1.0f, 12.0f));
  ASSERT_TRUE(stage.land());
  auto other = stage.world->instantiate("Characters/General/Heavy", Vec3(0.0f, 0.0f, 2.0f), kIdentityRotation);
  ASSERT_TRUE(other);
  Character& touched = *other.value()->getComponent<Character>();
  // Teams are 0 and 1, so 1 - team gives the other one: 0 becomes 1 and 1 becomes 0.
  touched.team = GetParam().enemy ? 1 - stage.hero->team : stage.hero->team;
  auto made = stage.world->instantiate("Projectiles/Grenade", Vec3(0.0f, 1.0f, 0.8f), kIdentityRotation);
  ASSERT_TRUE(made);
  Ref<Grenade> nade = made.value()->getComponent<Grenade>();
  nade->SetupNade(*stage.hero, 40.0f);
  // One second is well short of the fuse, so a grenade that has gone off by now did so through the
  // touch.
  stage.world->runFor(1.0);
  ASSERT_TRUE(nade);
  EXPECT_EQ(nade->exploded(), GetParam().enemy);
  if (!GetParam().enemy) {
    // Together with the first second this makes 3.1 s, just past the fuse.
    stage.world->runFor(2.1);
    ASSERT_TRUE(nade);
    EXPECT_TRUE(nade->exploded()) << "the fuse ends it";
    return;
  }
  // Its blast closed after 0.75 s; the fuse, running out while the grenade still lies
  // there, must not open it again.
  bool reopened = false;
  // The loop starts at 1.0 s, so the enemy must have been touched within the first 0.25 s for the
  // 0.75 s blast to be closed again. It runs to 3.5 s, past the fuse, or until the grenade is
  // removed.
  for (double t = 0.0; t < 2.5 && nade; t += 1.0 / 60.0) {
    stage.world->step();
    // The Ref is tested again because the step just made may have destroyed the grenade.
    reopened = reopened || (nade && nade->colliderDamage->activeSelf());
  }
  EXPECT_FALSE(reopened);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrenadeTouch,
                         ::testing::Values(GrenadeTouchCase{"AnAlly", false}, GrenadeTouchCase{"AnEnemy", true}),
                         [](const auto& info) { return info.param.name; });

// A straight shot that meets nothing lasts its life; two shots that meet fly on.
TEST(StraightShot, LastsItsLifeInTheOpenAndPassesThroughAnotherShot) {
  HeroStage stage;
  auto shoot = [&](Vec3 from, Vec3 direction) {
    auto made = stage.world->instantiate("Projectiles/Shot", from, lookRotation(direction, kForward));
    EXPECT_TRUE(made);
    return made ? Ref<Projectile>(made.value()->getComponent<Projectile>()) : Ref<Projectile>();
  };
  // Both shots fly along the same line from opposite ends, so they have to meet at x = 0, high
  // above the floors.
  Ref<Projectile> east = shoot(Vec3(-20.0f, 30.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
  Ref<Projectile> west = shoot(Vec3(20.0f, 30.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f));
  const float life = east->timeLife;
  stage.world->runFor(0.5);  // they crossed halfway
  ASSERT_TRUE(east && west) << "shots do not stop each other";
  EXPECT_GT(east->transform().position().x, 0.0f);
  // This stops 0.1 s before the end of the life and the next run goes 0.1 s past it. With a life
  // of 2 s the checks fall at 1.9 s and 2.1 s.
  stage.world->runFor(life - 0.6);
  EXPECT_TRUE(east) << "still flying just before its life ends";
  stage.world->runFor(0.2);
  EXPECT_FALSE(east) << "removed when its life ends";
}

// The twin-stick test controller: the left stick drives, the right one aims and shoots
// balls at its rate; a ball goes at its first contact.
TEST(TwinStick, DrivesAimsAndShootsBallsThatGoAtTheirFirstContact) {
  HeroStage stage;
  World& world = *stage.world;
  // Builds a joystick 200 pixels wide and high around a screen point; a press 100 pixels from that
  // point is a push to its edge.
  auto stick = [&](const char* name, Vec2 at) -> ui::Joystick& {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(Vec3(at, 0.0f));
    o.addComponent<ui::RectTransform>().setSize(200.0f, 200.0f);
    return o.addComponent<ui::Joystick>();
  };
  ui::Joystick& drive = stick("Drive", Vec2(150.0f, 150.0f));
  ui::Joystick& aim = stick("Aim", Vec2(1000.0f, 150.0f));
  GameObject& tank = world.createObject("Tank");
  tank.transform().setPosition(Vec3(30.0f, 20.0f, 0.0f));
  // Nothing lies under the tank at y = 20, so with gravity on it would drop away from the target.
  tank.addComponent<Rigidbody>().setUseGravity(false);
  tank.addComponent<SphereCollider>();
  GameObject& gun = world.createObject("Gun", &tank.transform());
  // The muzzle is a child of the gun, which is a child of the tank, so it follows both the driving
  // and the aiming. Its offset of 1.5 puts new balls ahead of the gun.
  GameObject& muzzle = world.createObject("Muzzle", &gun.transform());
  muzzle.transform().setLocalPosition(Vec3(0.0f, 0.0f, 1.5f));
  addBox(world, "Target", Vec3(30.0f, 20.0f, 8.0f), Vec3(200.0f, 10.0f, 1.0f), 0);  // wide: the gun turns as it fires
  auto& m = tank.addComponent<Movement>();
  m.moveJoy = &drive;
  m.rotateJoy = &aim;
  m.Gun = &gun;
  m.bulletSpawn = &muzzle;
  m.bulletPrefab = world.assets().templ("Projectiles/Ball").value();
  auto balls = [&] {
    std::vector<Bullet*> found;
    world.findObjectsOfType<Bullet>(found);
    return static_cast<int>(found.size());
  };

  world.input().pointerDown({250.0f, 150.0f});  // the drive stick pushed right
  world.runFor(1.0);
  EXPECT_NEAR(tank.transform().position().x, 30.0f + m.speed, 0.3f);
  world.input().pointerUp({250.0f, 150.0f});
  // One step lets the release take effect before the resting position is read.
  world.step();
  const float stoppedAt = tank.transform().position().x;
  world.runFor(0.3);
  EXPECT_NEAR(tank.transform().position().x, stoppedAt, 1e-3f) << "a released stick stops it";

  world.input().pointerDown({1000.0f, 250.0f});  // the aim stick pushed up: towards +z
  world.runFor(0.5);
  EXPECT_GT(glm::dot(gun.transform().forward(), kForward), 0.99f);
  // Counts the balls that exist at this moment, so the lower limit also requires that they have
  // not reached the target yet.
  const int flying = balls();
  EXPECT_GE(flying, 2);
  EXPECT_LE(flying, 3) << "one ball per " << m.attck_rate << " s";
  world.input().pointerUp({1000.0f, 250.0f});
  // The second is long enough for the last balls to arrive. A count of zero also shows that the
  // released stick fires no more.
  world.runFor(1.0);
  EXPECT_EQ(balls(), 0) << "every ball went at the target";
}

// The solver works on the whole spine at once; it must land where turning one bone at a
// time through the transforms lands.
TEST(AimSolver, BendsTheSpineTowardsTheTargetAsBoneByBoneTurningWould) {
  HeroStage stage;
  GameObject& tps = *stage.hero->TPS;
  tps.getComponent<Animator>()->setEnabled(false);  // the pose stays as the solver leaves it
  auto& solver = *tps.getComponent<AimSolver>();
  Transform& goal = solver.target->transform();
  goal.setPosition(stage.hero->transform().position() + Vec3(4.0f, 6.0f, 10.0f));
  const Transform& muzzle = solver.aim->transform();
  const auto offAim = [&] {
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
    // the clamp prevents that.
    const float c = glm::dot(glm::normalize(muzzle.forward()), glm::normalize(goal.position() - muzzle.position()));
    return std::acos(std::clamp(c, -1.0f, 1.0f));
  };
  std::vector<Quat> start;
  // The local rotations are kept so that the slow calculation below can start from the very pose
  // the solver started from.
  for (const Ref<GameObject>& b : solver.boneTransforms) start.push_back(b->transform().localRotation());
  const float before = offAim();
  stage.world->step();
  EXPECT_LT(offAim(), 0.5f * before) << "the muzzle turned towards the target";
  std::vector<Quat> solved;
  for (const Ref<GameObject>& b : solver.boneTransforms) solved.push_back(b->transform().rotation());

  for (std::size_t k = 0; k < start.size(); ++k) solver.boneTransforms[k]->transform().setLocalRotation(start[k]);
  // The reference calculation: on each pass, every bone in list order turns by a share of what
  // still separates the muzzle from the goal. The muzzle is read anew for each bone because the
  // previous turn has moved it. With a weight of 0.5, a remaining 40 degrees turns that bone by
  // 20.
  for (int i = 0; i < solver.iterations; ++i) {
    for (const Ref<GameObject>& b : solver.boneTransforms) {
      Transform& bone = b->transform();
      const Quat turn =
          glm::rotation(glm::normalize(muzzle.forward()), glm::normalize(goal.position() - muzzle.position()));
      bone.setRotation(glm::slerp(kIdentityRotation, turn, solver.weight) * bone.rotation());
    }
  }
  for (std::size_t k = 0; k < solved.size(); ++k) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows a difference of about 0.16 degrees.
    EXPECT_GT(std::abs(glm::dot(solved[k], solver.boneTransforms[k]->transform().rotation())), 1.0f - 1e-6f)
        << "bone " << k;
  }
}

// The short way from 170 to -170 is 20 degrees upwards through 180, so the values climb towards
// 190 without wrapping.
TEST(SmoothRotation, TurnsTheShortWayRoundWithoutOvershooting) {
  SmoothRotation angle(170.0f);
  float previous = 170.0f;
  for (int i = 0; i < 120; ++i) {
    const float now = angle.Update(-170.0f, 0.2f, 1.0f / 60.0f);
    EXPECT_GE(now, previous) << "across 180, never back through 0";
    EXPECT_LE(now, 190.0f + 1e-3f);
    previous = now;
  }
  // The smoothed angle may stand near 190 while the target is -170; deltaAngle treats them as the
  // same direction.
  EXPECT_NEAR(deltaAngle(angle.current(), -170.0f), 0.0f, 0.05f);
}

}  // namespace
}  // namespace skirmish::test
