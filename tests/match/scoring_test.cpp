/*
 * Checks how kills, deaths and damage become team scores and coins, and how the roster keeps them
 * by player id. The first tests call the two formulas on bare records. The RosterTest ones admit
 * heroes to a MatchRoster, credit them, and look at entries and records while the hero lives and
 * after it is gone.
 */
#include <gtest/gtest.h>

#include "heroes/character.h"
#include "match/match_roster.h"
#include "match_fixture.h"

namespace skirmish {
namespace {

using Record = MatchRoster::Properties;

TEST(Scoring, TeamScoresSumInRosterOrderAndNeverGoBelowZero) {
  struct Case {
    std::vector<Record> members;
    int score;
  };
  const Case cases[] = {
      {{{250.7f, 3, 1}, {40.0f, 0, 2}}, 2},  // 3 + 2.507 - 1 + 0.4 - 2 = 2.907
      {{{0.0f, 0, 4}, {10.0f, 1, 0}}, 0},    // negative raised to 0
      {{{99.9f, 0, 0}}, 0},                  // 0.999 truncates
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(teamScore(c.members), c.score);
}

// The limit applies first and the minimum of 50 after it. The third row earns 50 + 100 + 50 = 200,
// is cut to 30 and then raised to 50; the other order would pay 30.
TEST(Scoring, CoinsAreCappedByTheLimitButNeverBelowFifty) {
  struct Case {
    Record record;
    std::uint16_t limit;
    float coins;
  };
  const Case cases[] = {
      {{1234.0f, 4, 3}, 200, 200.0f},  // 210.4 capped
      {{0.0f, 0, 5}, 200, 50.0f},      // 45 raised
      {{500.0f, 10, 0}, 30, 50.0f},    // a limit under 50 still pays 50
      {{100.0f, 2, 1}, 400, 79.0f},    // 50 + 20 + 10 - 1
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(matchCoins(c.record, c.limit), c.coins);
}

class RosterTest : public ::testing::Test {
 protected:
  // Declared before the roster, whose initializer already uses it.
  World world;
  MatchRoster& roster = world.createObject("Match").addComponent<MatchRoster>();

  // Makes a hero with its identity filled in but does not admit it; each test calls AddCharacter
  // itself.
  Character& hero(PlayerId id, Team team) {
    auto& c = world.createObject("hero" + std::to_string(id)).addComponent<Character>();
    c.playerID = id;
    c.team = team;
    c.characterName = "name" + std::to_string(id);
    return c;
  }
};

TEST_F(RosterTest, TheSameHeroTwiceIsIgnoredAndATakenIdIsRejected) {
  Character& a = hero(0, kTeamRed);
  EXPECT_EQ(roster.AddCharacter(a), MatchRoster::Admission::Added);
  EXPECT_EQ(roster.AddCharacter(a), MatchRoster::Admission::Ignored);
  Character& impostor = hero(0, kTeamBlue);
  // Taken before the rejection, so the test can still ask about the object once it is destroyed.
  Ref<GameObject> impostorObject(impostor.gameObject());
  EXPECT_EQ(roster.AddCharacter(impostor), MatchRoster::Admission::Rejected);
  world.step();
  EXPECT_TRUE(impostorObject.destroyed());
  EXPECT_EQ(roster.characters().size(), 1u);
  EXPECT_EQ(roster.GetNumberPlayerInATeam(kTeamBlue), 0);
}

TEST_F(RosterTest, CreditsGoToKnownIdsAndAFallCountsTheDeathOnly) {
  roster.AddCharacter(hero(0, kTeamRed));
  roster.AddCharacter(hero(21, kTeamBlue));
  roster.AddDamage(21, 40.0f);
  // The victim comes first and the killer second: player 0 dies here and 21 gets the kill.
  roster.AddKill(0, 21);
  roster.AddKill(21, 21);  // the kill zone: killer and victim are one
  roster.AddDamage(77, 10.0f);
  roster.AddKill(77, 78);
  EXPECT_EQ(roster.record(21)->kill, 1);
  EXPECT_EQ(roster.record(21)->deaths, 1);
  EXPECT_EQ(roster.record(0)->deaths, 1);
  EXPECT_EQ(roster.record(77), nullptr);  // no record made for strangers
  // An id without a record is worth the minimum of 50 coins, and asking must not create a record.
  EXPECT_FLOAT_EQ(roster.GetPlayerCharacter(77), 50.0f);
  EXPECT_EQ(roster.record(77), nullptr);
}

TEST_F(RosterTest, ADepartedHeroKeepsItsIdentityAndItsScore) {
  Character& gone = hero(3, kTeamBlue);
  gone.damageType = 3;
  roster.AddCharacter(gone);
  gone.indexInGui = 6;  // the scoreboard places a hero after its admission
  // The GUI index changed after admission, so the identity is kept again; without this the entry
  // could not give 6 once the hero is gone.
  roster.KeepIdentity(gone);
  // The victim, 0, was never admitted, but the known killer still gets the credit.
  roster.AddKill(0, 3);
  roster.AddDamage(3, 150.0f);
  world.destroy(gone.gameObject());
  world.step();
  const RosterEntry* e = roster.entry(3);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->gone());
  EXPECT_EQ(e->team(), kTeamBlue);
  EXPECT_EQ(e->indexInGui(), 6);
  EXPECT_EQ(e->characterName(), "name3");
  EXPECT_EQ(e->damageType(), 3);  // a departed killer's death type
  EXPECT_EQ(roster.getCharacter(3), nullptr);
  // The departed hero still counts as a member of its team, though getCharacter no longer finds
  // it.
  EXPECT_EQ(roster.GetNumberPlayerInATeam(kTeamBlue), 1);
  EXPECT_EQ(roster.GetTeamScore(kTeamBlue), 2);  // 1 + 1.5
}

// Hit paths look killers up every physics step: a living hero's entry reads its fields in
// place, copying none, and follows what the hero carries now.
TEST_F(RosterTest, ALivingHerosEntryReadsTheHeroItself) {
  Character& live = hero(4, kTeamRed);
  live.heroName = "Pyro";
  roster.AddCharacter(live);
  const RosterEntry& e = *roster.entry(4);
  // Comparing addresses proves that the entry hands out the hero's own string and not an equal
  // copy.
  EXPECT_EQ(&e.characterName(), &live.characterName);
  EXPECT_EQ(&e.heroName(), &live.heroName);
  live.damageType = 3;
  live.indexInGui = 2;
  EXPECT_EQ(e.damageType(), 3);
  EXPECT_EQ(e.indexInGui(), 2);
  // The index was set after admission, so the lookup has to follow the hero's present value.
  EXPECT_EQ(roster.entryInGui(2), &e);
}

}  // namespace
}  // namespace skirmish
