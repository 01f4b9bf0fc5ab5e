/*
 * Checks how a carried briefcase affects its carrier on two connected clients, and who may take it
 * away. SetUp brings up a two-client match and puts a hand-made briefcase in each world, next to
 * that world's copy of player 1's hero. The tests put it in his hands in both worlds, then kill
 * him or send the briefcase home and compare the two. World 1 owns the hero, so speed and message
 * are read there, while world 0 acts as the master.
 */
#include <gtest/gtest.h>

#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "match/hud.h"
#include "modes/ctf/briefcase.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {
namespace {

// Used both for the briefcase's own layer mask and for the test's ray, so the two measure the same
// ground.
constexpr int kGroundLayer = 9;

// The carrier side of the briefcase on every client: player 1's hero (owned by world 1)
// carries the other team's briefcase, as a grab would hand it to him everywhere.
class BriefcaseOnHeroes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    // The carrier on the red side, where the ground under him is flat.
    for (int w = 0; w < 2; ++w) RunState::instan(match.world(w))->user.team = w == 1 ? kTeamRed : kTeamBlue;
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
    for (int w = 0; w < 2; ++w) arena(match.world(w)).StartBattle();
    match.sim().runFor(0.5);
    for (int w = 0; w < 2; ++w) {
      // Both pointers stand for the same player: world 1 holds the hero it owns and world 0 a
      // copy.
      carrier[w] = heroOf(match.world(w), 1);
      ASSERT_NE(carrier[w], nullptr);
      GameObject& o = match.world(w).createObject("Vali");
      vali[w] = &o.addComponent<Briefcase>();
      // A hero carries the other side's briefcase, and 1 - team turns 0 into 1 and 1 into 0.
      vali[w]->team = 1 - carrier[w]->team;
      vali[w]->layerMask = layerBit(kGroundLayer);
      GameObject& visual = match.world(w).createObject("Visual");
      visual.transform().setParent(&o.transform());
      vali[w]->visual = visual;
    }
    ASSERT_TRUE(carrier[1]->isMine());
    match.sim().step();
  }
  // No grab is run, so both halves are set by hand in each world: the hero's carrying state and
  // the briefcase's state, holder and hidden visual. Setting only one would leave hero and
  // briefcase disagreeing.
  void pickUpEverywhere() {
    for (int w = 0; w < 2; ++w) {
      carrier[w]->characterController->PickupValies(*vali[w]);
      vali[w]->state = Briefcase::kCarried;
      vali[w]->hoilder = carrier[w];
      vali[w]->visual->setActive(false);
    }
    match.sim().step();
  }
  GameObject& backVisual(int w) {
    // The back visuals are indexed by the briefcase's team, which is the opposite of the
    // carrier's.
    return *carrier[w]->characterController->valiVisuals[static_cast<std::size_t>(1 - carrier[w]->team)];
  }
  float speed() { return carrier[1]->gameObject().getComponent<CharacterMovement>()->speed; }
  float fullSpeed() { return carrier[1]->characterStat->speed; }
  ui::Text& message() { return *Hud::instan(match.world(1))->txtKilled; }

  RoomMatch match{{.clients = 2, .mode = 1, .matchTime = 300}};
  Character* carrier[2] = {};
  Briefcase* vali[2] = {};
};

TEST_F(BriefcaseOnHeroes, CarriedSlowedAndShownThenDroppedOnTheGroundWhereTheCarrierDies) {
  pickUpEverywhere();
  for (int w = 0; w < 2; ++w) {
    EXPECT_TRUE(carrier[w]->characterController->isHoldVali) << "world " << w;
    EXPECT_TRUE(backVisual(w).activeSelf()) << "the enemy team's briefcase on his back, world " << w;
  }
  // Carrying costs a fifth of the speed, measured against the hero's own stat so the test holds
  // for whichever hero he plays.
  EXPECT_FLOAT_EQ(speed(), 0.8f * fullSpeed());
  EXPECT_EQ(message().text(), "You are keeping the briefcase!!");
  EXPECT_TRUE(message().gameObject().activeSelf());
  match.sim().runFor(0.2);
  EXPECT_NEAR(glm::distance(vali[1]->transform().position(), carrier[1]->transform().position()), 0.0f, 1e-3f)
      << "the briefcase goes where its carrier goes";

  const PlayerId enemy = firstOnTeam(match.world(1), 1 - carrier[1]->team);
  // The damage is dealt only in world 1, where the hero is owned; the death and the drop then have
  // to reach world 0.
  carrier[1]->healthController->TakeDamage(1e6f, enemy);
  match.sim().runFor(0.5);
  PhysicsWorld& physics = *match.world(1).system<PhysicsWorld>();
  RaycastHit ground;
  // The ray starts one unit above the briefcase, so it begins over the ground even though the
  // briefcase lies close to it.
  ASSERT_TRUE(physics.raycast(vali[1]->transform().position() + Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), ground,
                              20.0f, layerBit(kGroundLayer)));
  for (int w = 0; w < 2; ++w) {
    EXPECT_TRUE(carrier[w]->death) << "world " << w;
    EXPECT_EQ(vali[w]->state, Briefcase::kOnGround) << "world " << w;
    EXPECT_FALSE(carrier[w]->characterController->isHoldVali);
    EXPECT_FALSE(vali[w]->hoilder);
    EXPECT_TRUE(vali[w]->visual->activeSelf());
    EXPECT_FALSE(backVisual(w).activeSelf());
    // It rests 0.28 above the ground: with ground at 2.0 it lies at 2.28. World 0 is held to the
    // height measured in world 1, so the two must agree.
    EXPECT_NEAR(vali[w]->transform().position().y, ground.point.y + 0.28f, 1e-3f) << "world " << w;
  }
  EXPECT_FLOAT_EQ(speed(), fullSpeed());
}

TEST_F(BriefcaseOnHeroes, OnlyTheMastersWordTakesItFromTheCarrier) {
  pickUpEverywhere();
  // The owner's own call frees him locally, with full speed and no message, but changes nothing on
  // the master.
  carrier[1]->characterController->ValiBackHome();  // world 1 is not the master: no message
  match.sim().runFor(0.5);
  EXPECT_TRUE(carrier[0]->characterController->isHoldVali) << "the master's copy keeps carrying";
  EXPECT_FLOAT_EQ(speed(), fullSpeed());
  EXPECT_FALSE(message().gameObject().activeSelf());

  // Puts both worlds back into the carried state, since the first half left them different.
  pickUpEverywhere();
  // The same call on the master does reach the owner: world 1 drops the carrying state, the back
  // visual, the slowdown and the message.
  carrier[0]->characterController->ValiBackHome();  // the master after a capture
  match.sim().runFor(0.5);
  EXPECT_FALSE(carrier[1]->characterController->isHoldVali);
  EXPECT_FALSE(backVisual(1).activeSelf());
  EXPECT_FLOAT_EQ(speed(), fullSpeed());
  EXPECT_FALSE(message().gameObject().activeSelf());
}

}  // namespace
}  // namespace skirmish::test
