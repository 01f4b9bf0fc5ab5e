/*
 * Fires rockets and grenades between two enemy players on two clients. Each world flies its own
 * copy of a shot, and the tests check that the victim still loses health once and that both worlds
 * agree on his health and on the shooter's damage record. `shooter` and `victim` are the heroes in
 * the worlds that own them, while the pointers ending in Copy are the same heroes in the opposite
 * world. A test aims, waits for the view to reach the copy, fires, lets the simulation run and
 * compares. The wait matters because the copy shoots along its own aim.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/heroes/hero_room.h"
#include "tests/heroes/hero_stage.h"
#include "tests/heroes/launcher_controller.h"

namespace skirmish::test {
namespace {

constexpr float kFloor = 300.0f;  // far above the arena

// The same ground in every world: a floor and, 5 to 13 units ahead, a step 2 units high.
void buildStage(World& world) {
  addBox(world, "TestFloor", Vec3(0.0f, kFloor - 0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
  addBox(world, "TestStep", Vec3(0.0f, kFloor + 1.0f, 9.0f), Vec3(10.0f, 2.0f, 8.0f));
}

class ProjectilesInRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    // Teams are set before the match starts, so that the heroes are created as enemies.
    for (int i = 0; i < 2; ++i) RunState::instan(match.world(i))->user.team = i;  // enemies
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
    for (int i = 0; i < 2; ++i) {
      arena(match.world(i)).StartBattle();
      buildStage(match.world(i));
    }
    shooter = heroOf(match.world(0), 0);
    victim = heroOf(match.world(1), 1);
    ASSERT_TRUE(shooter != nullptr && victim != nullptr);
    ASSERT_TRUE(shooter->isMine() && victim->isMine());
    ASSERT_NE(shooter->team, victim->team) << "the two players are enemies";
    shooterCopy = heroOf(match.world(1), 0);
    victimCopy = heroOf(match.world(0), 1);
    // Each hero is moved in both worlds, so neither has to wait for the other's positions. The
    // victim stands on the step, whose top is at kFloor + 2.
    place(*shooter, Vec3(0.0f, kFloor, 0.0f));
    place(*victimCopy, Vec3(0.0f, kFloor + 2.0f, 10.0f));
    place(*victim, Vec3(0.0f, kFloor + 2.0f, 10.0f));
    place(*shooterCopy, Vec3(0.0f, kFloor, 0.0f));
    movement = shooter->gameObject().getComponent<CharacterMovement>();
    // The shooter needs a few frames of Move on the new floor before he counts as grounded.
    for (int i = 0; i < 10; ++i) {
      match.sim().step();
      movement->Move(Vec3(0.0f));
    }
    ASSERT_TRUE(movement->grounded());
    launcher = &LauncherController::install(*shooter);
    copyLauncher = &LauncherController::install(*shooterCopy);
  }

  // Turns the owner's view to `pitch` degrees (negative looks up) and lets the copies see it.
  void aim(float pitch) {
    // Look subtracts the drag times rotationSpeed from the pitch, so the drag is the current pitch
    // minus the wanted one, divided by that speed. At 0.25 per pixel, going from 0 to 10 takes a
    // drag of -40.
    movement->Look(Vec2(0.0f, (movement->pitch() - pitch) / movement->rotationSpeed));
    match.sim().runFor(0.5);
  }
  void fire(LauncherController::Kind kind, double seconds) {
    // The shoot message carries no kind, so the owner's launcher and the copy's must be set alike
    // before firing.
    launcher->kind = copyLauncher->kind = kind;
    launcher->Fire();
    match.sim().runFor(seconds);
  }
  float damageCredit(int client) {
    return MatchRoster::instance(match.world(client))->record(shooter->playerID)->damage;
  }

  RoomMatch match{{.clients = 2, .mode = 0, .matchTime = 300}};
  Character* shooter = nullptr;
  Character* shooterCopy = nullptr;
  Character* victim = nullptr;
  Character* victimCopy = nullptr;
  CharacterMovement* movement = nullptr;
  LauncherController* launcher = nullptr;
  LauncherController* copyLauncher = nullptr;
};

TEST_F(ProjectilesInRoom, ARocketAndAGrenadeHurtAHigherEnemyOnceWhereHeIsOwned) {
  HealthController& health = *victim->healthController;
  const float full = health.currentHealth;
  const float hit = launcher->damage;
  // Up at the enemy's chest: a shot fired level would burst on the step's face, out of reach.
  const Vec3 muzzle = launcher->shotPointFPS->transform().position();
  const Vec3 chest = victim->transform().position() + Vec3(0.0f, 1.0f, 0.0f);
  // The angle is the rise over the distance ahead, negated because looking up is a negative pitch.
  // A rise of 1.5 over 10 units gives about -8.5 degrees.
  aim(-glm::degrees(std::atan2(chest.y - muzzle.y, chest.z - muzzle.z)));
  EXPECT_NEAR(
      deltaAngle(shooterCopy->gameObject().getComponent<CharacterMovement>()->FPS->transform().localEulerAngles().x,
                 movement->pitch()),
      0.0f, 0.01f)
      << "the copy aims where the owner aims";

  fire(LauncherController::Kind::Rocket, 1.5);
  EXPECT_FLOAT_EQ(health.currentHealth, full - hit) << "the rocket's copy on the victim's world hurt him once";
  EXPECT_FLOAT_EQ(victimCopy->healthController->currentHealth, health.currentHealth);

  fire(LauncherController::Kind::Grenade, 2.0);
  EXPECT_FLOAT_EQ(health.currentHealth, full - 2.0f * hit) << "the grenade went off on the enemy";
  EXPECT_FLOAT_EQ(victimCopy->healthController->currentHealth, health.currentHealth);
  // The shooter is credited with both hits, and the other client's record must show the same sum.
  EXPECT_FLOAT_EQ(damageCredit(0), 2.0f * hit);
  EXPECT_FLOAT_EQ(damageCredit(1), damageCredit(0));
}

TEST_F(ProjectilesInRoom, ARocketAtHisFeetLiftsTheShooterWithoutHurtingHim) {
  const float full = shooter->healthController->currentHealth;
  aim(80.0f);
  movement->Move(Vec3(0.0f));
  launcher->kind = copyLauncher->kind = LauncherController::Kind::Rocket;
  launcher->Fire();
  // Stops at the first step that shows the jump, before gravity has eaten into the speed. The
  // tolerance of 25/60, about 0.42, covers a single frame of it.
  for (int i = 0; i < 30 && !movement->jumping(); ++i) match.sim().step();
  // The HUD's feed may have moved him once since the blast: one frame of gravity.
  EXPECT_NEAR(movement->currentVelocity().y, 25.0f, 25.0f / 60.0f + 1e-3f) << "a rocket jump of power 2.5";
  // The extra second leaves time for any damage to arrive before both healths are checked.
  match.sim().runFor(1.0);
  EXPECT_FLOAT_EQ(shooter->healthController->currentHealth, full);
  EXPECT_FLOAT_EQ(shooterCopy->healthController->currentHealth, full);
}

// The grenade meets a wall turned 45 degrees and bounces off to the side, where the enemy
// stands (sliding along the wall would carry it past him).
TEST_F(ProjectilesInRoom, AGrenadeBouncesOffAWallIntoAnEnemyAndHurtsHimOnce) {
  for (int i = 0; i < 2; ++i) {
    World& w = match.world(i);
    w.find("TestStep")->transform().setPosition(Vec3(100.0f, 0.0f, 0.0f));
    addBox(w, "TestWall", Vec3(0.0f, kFloor + 3.0f, 6.0f), Vec3(8.0f, 6.0f, 0.5f))
        .transform()
        .setRotation(quatFromEuler(Vec3(0.0f, 45.0f, 0.0f)));
  }
  // The shot flies along +z and a wall turned 45 degrees reflects it along -x, so the enemy stands
  // 2.5 units to that side, level with the point of impact.
  const Vec3 aside(-2.5f, kFloor, 5.5f);
  place(*victim, aside);
  place(*victimCopy, aside);
  HealthController& health = *victim->healthController;
  const float full = health.currentHealth;
  // The launcher adds an upward lob to grenades, so a view 10 degrees down still throws roughly 18
  // degrees above level.
  aim(10.0f);
  fire(LauncherController::Kind::Grenade, 2.0);
  EXPECT_FLOAT_EQ(health.currentHealth, full - launcher->damage) << "the bounced grenade went off on the enemy, once";
  EXPECT_FLOAT_EQ(victimCopy->healthController->currentHealth, health.currentHealth);
  EXPECT_FLOAT_EQ(damageCredit(1), launcher->damage);
  EXPECT_FLOAT_EQ(damageCredit(0), damageCredit(1));
}

}  // namespace
}  // namespace skirmish::test
