#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "heroes/damage.h"
#include "heroes/projectiles/bullet_controller.h"
#include "heroes/projectiles/demoman_nade_controller.h"
#include "heroes/tps_look_at.h"
#include "platform/animation.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {
namespace {

TEST(MovementLook, PitchStaysWithinEightyDegreesHoweverFarThePlayerDrags) {
  HeroStage stage;
  ASSERT_NE(stage.movement, nullptr);
  const GameObject& pivot = *stage.movement->FPS;
  for (float drag : {-100000.0f, 100000.0f, -3.0f}) {
    stage.movement->Look(Vec2(0.0f, drag));
    EXPECT_LE(std::abs(stage.movement->pitch()), 80.0f);
    EXPECT_NEAR(deltaAngle(pivot.transform().localEulerAngles().x, stage.movement->pitch()), 0.0f, 0.01f);
  }
  stage.movement->Look(Vec2(0.0f, 100000.0f));
  EXPECT_FLOAT_EQ(stage.movement->pitch(), -80.0f);
  stage.movement->Look(Vec2(360.0f, 0.0f));  // 90 degrees of yaw at 0.25 per pixel
  EXPECT_NEAR(stage.hero->transform().forward().x, 1.0f, 1e-3f);
}

TEST(MovementWalk, TwoDirectionKeysMoveAsFastAsOne) {
  float distance[2] = {};
  for (int keys = 1; keys <= 2; ++keys) {
    HeroStage stage;
    stage.land();
    InputState& input = stage.world->input();
    input.setAxis("Vertical", 1.0f);
    input.setAxis("Horizontal", keys == 2 ? 1.0f : 0.0f);
    const Vec3 from = stage.hero->transform().position();
    for (int i = 0; i < 12; ++i) {
      stage.world->step();
      stage.movement->DriveFromInput(input);
    }
    const Vec3 moved = stage.hero->transform().position() - from;
    distance[keys - 1] = glm::length(Vec2(moved.x, moved.z));
  }
  EXPECT_GT(distance[0], 0.5f);
  EXPECT_NEAR(distance[0], distance[1], 0.02f);
}

struct JumpCase {
  std::string name;
  std::string hero;
  bool walkOffLedge;  // airborne by walking off the floor's edge, else by a jump
  bool dieInAir;
  int airJumps;  // jumps that take effect out of three tries in the air
};

class MovementJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(MovementJump, AirJumpsFollowTheRules) {
  const JumpCase& c = GetParam();
  HeroStage stage(c.hero);
  ASSERT_TRUE(stage.land());
  CharacterMovement& m = *stage.movement;
  if (c.walkOffLedge) {
    for (int i = 0; i < 180 && m.grounded(); ++i) stage.walk(Vec3(0.0f, 0.0f, 1.0f));
    stage.walk(Vec3(0.0f), 10);
  } else {
    m.Jump();
    ASSERT_FLOAT_EQ(m.currentVelocity().y, m.jumpSpeed());
    for (int i = 0; i < 60 && stage.hero->transform().position().y < 1.0f; ++i) stage.walk(Vec3(0.0f));
  }
  ASSERT_FALSE(m.grounded());
  ASSERT_TRUE(m.jumping()) << "leaving the ground counts as a jump";
  if (c.dieInAir) stage.hero->death = true;
  int took = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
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
BulletController* fireRocket(HeroStage& stage, Vec3 from, Vec3 direction) {
  auto made = stage.world->instantiate("Projectiles/Rocket", from, lookRotation(direction, kForward));
  if (!made) return nullptr;
  auto* rocket = made.value()->getComponent<BulletController>();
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

TEST_P(RocketJump, ABlastNearTheShootersFeetLiftsHim) {
  const RocketJumpCase& c = GetParam();
  HeroStage stage;
  addBox(*stage.world, "Ceiling", Vec3(0.0f, 4.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f));
  ASSERT_TRUE(stage.land());
  stage.hero->isBot = c.bot;
  Ref<BulletController> rocket = fireRocket(stage, c.from, c.direction);
  ASSERT_TRUE(rocket);
  for (int i = 0; i < 120 && rocket; ++i) stage.world->step();
  ASSERT_FALSE(rocket) << "the rocket struck something";
  if (c.lifts) {
    EXPECT_FLOAT_EQ(stage.movement->currentVelocity().y, 25.0f) << "power 2.5";
  } else {
    EXPECT_LT(stage.movement->currentVelocity().y, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RocketJump,
    ::testing::Values(RocketJumpCase{"AtTheFeet", Vec3(0.0f, 1.0f, 1.5f), Vec3(0.0f, -1.0f, 0.0f), false, true},
                      RocketJumpCase{"ThreeUnitsUp", Vec3(0.0f, 3.2f, 1.5f), Vec3(0.0f, 1.0f, 0.0f), false, false},
                      RocketJumpCase{"ABotShooter", Vec3(0.0f, 1.0f, 1.5f), Vec3(0.0f, -1.0f, 0.0f), true, false}),
    [](const auto& info) { return info.param.name; });

TEST(Grenade, AWallSendsItBackWithoutSettingItOffAndTheFuseEndsItOnce) {
  HeroStage stage;
  addBox(*stage.world, "Wall", Vec3(0.0f, 1.5f, 3.0f), Vec3(4.0f, 3.0f, 0.4f), 0);
  addBox(*stage.world, "Yard", Vec3(0.0f, -0.5f, 0.0f), Vec3(12.0f, 1.0f, 12.0f));  // room to bounce about
  ASSERT_TRUE(stage.land());
  auto made = stage.world->instantiate("Projectiles/Grenade", Vec3(0.0f, 1.5f, 1.0f), kIdentityRotation);
  ASSERT_TRUE(made);
  Ref<DemomanNadeController> nade = made.value()->getComponent<DemomanNadeController>();
  nade->SetupNade(*stage.hero, 40.0f);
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

// The solver works on the whole spine at once; it must land where turning one bone at a
// time through the transforms lands.
TEST(AimSolver, BendsTheSpineTowardsTheTargetAsBoneByBoneTurningWould) {
  HeroStage stage;
  GameObject& tps = *stage.hero->TPS;
  tps.getComponent<Animator>()->setEnabled(false);  // the pose stays as the solver leaves it
  auto& solver = *tps.getComponent<TPSLookAt>();
  Transform& goal = solver.target->transform();
  goal.setPosition(stage.hero->transform().position() + Vec3(4.0f, 6.0f, 10.0f));
  const Transform& muzzle = solver.aim->transform();
  const auto offAim = [&] {
    const float c = glm::dot(glm::normalize(muzzle.forward()), glm::normalize(goal.position() - muzzle.position()));
    return std::acos(std::clamp(c, -1.0f, 1.0f));
  };
  std::vector<Quat> start;
  for (const Ref<GameObject>& b : solver.boneTransforms) start.push_back(b->transform().localRotation());
  const float before = offAim();
  stage.world->step();
  EXPECT_LT(offAim(), 0.5f * before) << "the muzzle turned towards the target";
  std::vector<Quat> solved;
  for (const Ref<GameObject>& b : solver.boneTransforms) solved.push_back(b->transform().rotation());

  for (std::size_t k = 0; k < start.size(); ++k) solver.boneTransforms[k]->transform().setLocalRotation(start[k]);
  for (int i = 0; i < solver.iterations; ++i) {
    for (const Ref<GameObject>& b : solver.boneTransforms) {
      Transform& bone = b->transform();
      const Quat turn = glm::rotation(glm::normalize(muzzle.forward()), glm::normalize(goal.position() - muzzle.position()));
      bone.setRotation(glm::slerp(kIdentityRotation, turn, solver.weight) * bone.rotation());
    }
  }
  for (std::size_t k = 0; k < solved.size(); ++k) {
    EXPECT_GT(std::abs(glm::dot(solved[k], solver.boneTransforms[k]->transform().rotation())), 1.0f - 1e-6f) << "bone " << k;
  }
}

TEST(SmoothRotation, TurnsTheShortWayRoundWithoutOvershooting) {
  SmoothRotation angle(170.0f);
  float previous = 170.0f;
  for (int i = 0; i < 120; ++i) {
    const float now = angle.Update(-170.0f, 0.2f, 1.0f / 60.0f);
    EXPECT_GE(now, previous) << "across 180, never back through 0";
    EXPECT_LE(now, 190.0f + 1e-3f);
    previous = now;
  }
  EXPECT_NEAR(deltaAngle(angle.current(), -170.0f), 0.0f, 0.05f);
}

}  // namespace
}  // namespace skirmish::test
