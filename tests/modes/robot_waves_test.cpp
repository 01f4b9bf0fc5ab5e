/*
 * Runs a robot match for two clients and checks that both worlds agree on what happens to the
 * robots and on how the match ends. The fixture meets, starts and waits for a complete roster
 * before a test body begins. A robot is owned in one world and copied in the other, so the tests
 * act on the owner and let the simulation run before they read the copy.
 */
#include <gtest/gtest.h>

#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "match/hud.h"
#include "modes/robots/arena_robot_waves_controller.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {
namespace {

constexpr PlayerId kFirstRobot = 40;

class RobotWaves : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, which dereferences heroes mostly without a null
    // check.
    ASSERT_TRUE(match.meet());
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
  }
  // The world that owns robot `id`, and the other one.
  int ownerOf(PlayerId id) { return heroOf(match.world(0), id)->isMine() ? 0 : 1; }

  RoomMatch match{{.clients = 2, .mode = 2, .matchTime = 300}};
};

TEST_F(RobotWaves, FiveRobotsOfTeamOneAreDealtOutOverTheRoomPositions) {
  for (int w = 0; w < 2; ++w) {
    // Ids 40, 42 and 44 must be owned by world 0, and 41 and 43 by world 1. Reading both worlds
    // shows that each robot has exactly one owner.
    for (PlayerId id = kFirstRobot; id < kFirstRobot + 5; ++id) {
      const Character* robot = heroOf(match.world(w), id);
      ASSERT_NE(robot, nullptr) << "world " << w << " robot " << id;
      EXPECT_TRUE(robot->isROBOT);
      EXPECT_EQ(robot->team, kTeamBlue);
      // Room position k spawns the slots i with i mod 2 = k.
      EXPECT_EQ(robot->isMine(), (id - kFirstRobot) % 2 == w) << "world " << w << " robot " << id;
    }
  }
}

TEST_F(RobotWaves, ADeadRobotStaysDownUntilRobotsMaySpawnAgain) {
  const int owner = ownerOf(kFirstRobot);
  const int other = 1 - owner;
  Character* robot = heroOf(match.world(owner), kFirstRobot);
  Character* copy = heroOf(match.world(other), kFirstRobot);
  // The damage is dealt in the owner's world alone, so the death of the copy shows that the news
  // travelled.
  robot->healthController->TakeDamage(1e6f, 0);
  match.sim().runFor(1.5);
  ASSERT_TRUE(robot->death && copy->death);
  EXPECT_FALSE(robot->TPS->activeSelf()) << "hidden while it waits";
  EXPECT_FALSE(copy->TPS->activeSelf());
  match.sim().runFor(10.0);
  EXPECT_TRUE(robot->death) << "no robot comes back while the timeline holds them";
  // The flag is held per world, so the test raises it in both.
  for (int w = 0; w < 2; ++w) ArenaRobotWavesController::instan(match.world(w))->spawnRobot = true;
  match.sim().runFor(1.0);
  EXPECT_FALSE(robot->death);
  EXPECT_FALSE(copy->death) << "the owner's respawn reached the copy";
  EXPECT_TRUE(robot->TPS->activeSelf() && copy->TPS->activeSelf());
}

TEST_F(RobotWaves, APlantedBombEndsTheMatchEverywhereAndOnlyARobotCanPlantIt) {
  Character* human = heroOf(match.world(0), 0);
  human->heroRPC_Functions->SendDeployGame();
  match.sim().runFor(0.5);
  // Read in world 1, where the human's message would have to arrive to end the match.
  EXPECT_FALSE(arena(match.world(1)).endGame) << "a human carries no bomb";

  const int owner = ownerOf(kFirstRobot);
  Character* robot = heroOf(match.world(owner), kFirstRobot);
  robot->characterController->DeplyBoom();
  robot->heroRPC_Functions->SendDeployGame();
  match.sim().runFor(0.5);
  for (int w = 0; w < 2; ++w) {
    const ArenaManager& a = arena(match.world(w));
    const ArenaRobotWavesController& waves = *ArenaRobotWavesController::instan(match.world(w));
    EXPECT_TRUE(a.endGame) << "world " << w;
    EXPECT_FALSE(waves.win);
    EXPECT_TRUE(waves.CamDeploy->activeSelf()) << "the deploy camera shows";
    EXPECT_FALSE(a.camFPS->activeSelf());
    // A negative endedAt means that no end is recorded yet; five seconds later it must be zero or
    // more.
    EXPECT_LT(a.endedAt(), 0.0) << "the results wait for the explosion";
  }
  match.sim().runFor(5.0);
  for (int w = 0; w < 2; ++w) {
    EXPECT_GE(arena(match.world(w)).endedAt(), 0.0) << "world " << w;
    EXPECT_EQ(Hud::instan(match.world(w))->resultText(), "Defeated") << "world " << w;
  }
}

TEST_F(RobotWaves, TheHumansWhoBeatTheRobotsReadVictoryOnTheBoard) {
  // Called in each world, so this test does not rely on a win spreading from one to the other.
  for (int w = 0; w < 2; ++w) ArenaRobotWavesController::instan(match.world(w))->Win();
  match.sim().runFor(0.5);
  for (int w = 0; w < 2; ++w) {
    EXPECT_TRUE(arena(match.world(w)).endGame) << "world " << w;
    EXPECT_EQ(Hud::instan(match.world(w))->resultText(), "Victory") << "world " << w;
  }
}

}  // namespace
}  // namespace skirmish::test
