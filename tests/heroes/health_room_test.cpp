#include <gtest/gtest.h>

#include "tests/heroes/hero_room.h"

namespace skirmish {
namespace {

using test::heroOf;

class HealthInRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return test::rosterComplete(match, 2, 10); }, 60.0));
  }
  test::RoomMatch match{{.clients = 2, .mode = 0, .matchTime = 120}};
};

TEST_F(HealthInRoom, TheOwnerDecidesAHitAndDeathAndEveryClientCreditsThem) {
  Character* victim = heroOf(match.world(0), 0);
  ASSERT_NE(victim, nullptr);
  const Team enemy = victim->enemyTeam;
  PlayerId attacker = kNoPlayer;
  PlayerId mate = kNoPlayer;
  for (const RosterEntry& e : MatchProperties::instance(match.world(0))->characters()) {
    if (e.team() == enemy && attacker == kNoPlayer) attacker = e.playerID();
    if (e.team() == victim->team && e.playerID() != 0 && mate == kNoPlayer) mate = e.playerID();
  }
  ASSERT_NE(attacker, kNoPlayer);
  HealthController& health = *victim->healthController;
  const float full = health.currentHealth;
  health.TakeDamage(5.0f, mate);  // no friendly fire
  health.TakeDamage(5.0f, 0);     // no self-damage
  EXPECT_EQ(health.currentHealth, full);
  health.TakeDamage(full - 10.0f, attacker);
  match.sim().runFor(0.5);
  Character* copy = heroOf(match.world(1), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->healthController->currentHealth, 10.0f) << "RPC_TakeDamage reaches the copy";
  copy->healthController->TakeDamage(20.0f, attacker);  // a copy below 0 waits for the owner
  EXPECT_FALSE(copy->death);
  health.TakeDamage(10.0f, attacker);  // exactly 0
  EXPECT_TRUE(victim->death);
  match.sim().runFor(0.5);
  EXPECT_TRUE(copy->death);
  for (int i = 0; i < 2; ++i) {
    const MatchProperties* r = MatchProperties::instance(match.world(i));
    EXPECT_EQ(r->record(0)->deaths, 1) << "client " << i;
    EXPECT_EQ(r->record(attacker)->kill, 1) << "client " << i;
  }
}

TEST_F(HealthInRoom, TheKillZoneCountsTheVictimsDeathAndNoKill) {
  Character* hero = heroOf(match.world(0), 0);
  ASSERT_NE(hero, nullptr);
  hero->healthController->Death(hero->playerID);
  hero->healthController->Death(hero->playerID);  // a falling corpse dies once
  match.sim().runFor(0.5);
  for (int i = 0; i < 2; ++i) {
    const PlayerRecord* rec = MatchProperties::instance(match.world(i))->record(0);
    EXPECT_EQ(rec->deaths, 1) << "client " << i;
    EXPECT_EQ(rec->kill, 0) << "client " << i;
  }
}

}  // namespace
}  // namespace skirmish
