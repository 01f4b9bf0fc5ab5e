#include "match/spawn_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace skirmish {
namespace {

struct ShareCase {
  BotShareInput in;  // mode, room position, players, heroes of teams 0 and 1
  std::vector<BotPlacement> expected;
};

bool same(const BotPlacement& a, const BotPlacement& b) {
  return a.team == b.team && a.slot == b.slot && a.spawnPoint == b.spawnPoint && a.playerID == b.playerID;
}

TEST(BotShare, DealsSlotsPointsAndIdsByRoomPosition) {
  const std::vector<ShareCase> cases = {
      // One human offline: every bot here; team 0 ids from 21, team 1 from 25.
      {{0, 0, 1, 1, 0},
       {{0, 0, 1, 21},
        {0, 1, 2, 22},
        {0, 2, 3, 23},
        {0, 3, 4, 24},
        {1, 0, 0, 25},
        {1, 1, 1, 26},
        {1, 2, 2, 27},
        {1, 3, 3, 28},
        {1, 4, 4, 29}}},
      // P = 2, position 1: the odd slots.
      {{0, 1, 2, 1, 1}, {{0, 1, 2, 23}, {0, 3, 4, 25}, {1, 1, 2, 27}, {1, 3, 4, 29}}},
      // The example: 2 + 1 players, P = 3; position 0 takes slots 0 and 3.
      {{0, 0, 3, 2, 1}, {{0, 0, 2, 23}, {1, 0, 1, 26}, {1, 3, 4, 29}}},
      {{0, 2, 3, 2, 1}, {{0, 2, 4, 25}, {1, 2, 3, 28}}},
      // A player's hero missing (P 3, heroes 2): team 0 counts the heroes, no overlap.
      {{0, 0, 3, 1, 1}, {{0, 0, 1, 22}, {0, 3, 4, 25}, {1, 0, 1, 26}, {1, 3, 4, 29}}},
      // Six players in team 1 (P = 7): team 0's last bot takes id 30.
      {{0, 3, 7, 1, 6}, {{0, 3, 4, 30}}},
      // Robot waves: team 0 only; impostor: none; position 6: none; missing: none.
      {{2, 0, 1, 4, 0}, {{0, 0, 4, 24}}},
      {{4, 0, 1, 1, 0}, {}},
      {{0, 6, 7, 1, 1}, {}},
      {{0, -1, 2, 1, 1}, {}},
  };
  for (const ShareCase& c : cases) {
    const auto got = botShare(c.in);
    ASSERT_EQ(got.size(), c.expected.size())
        << "mode " << c.in.mode << " k " << c.in.roomPosition << " P " << c.in.players;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(same(got[i], c.expected[i]))
          << "case k " << c.in.roomPosition << " P " << c.in.players << " entry " << i << ": id " << got[i].playerID;
    }
  }
}

TEST(BotShare, RobotsTakeIdsFromFortyInTurn) {
  const auto got = robotShare(1, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].playerID, 41);
  EXPECT_EQ(got[1].playerID, 43);
}

// Every id the formulas deal is one a copy accepts as a bot's, and no human's id (by any
// actor, late ones included) meets a bot's, a robot's or the carrier's.
TEST(BotShare, BotIdsAndHumanIdsNeverMeet) {
  std::set<PlayerId> dealt;
  for (int players = 1; players <= kMaxRoomPlayers; ++players) {
    for (int c0 = 0; c0 <= players; ++c0) {
      for (int k = 0; k < players; ++k) {
        for (const int mode : {0, 2}) {
          for (const BotPlacement& b : botShare({mode, k, players, c0, players - c0})) dealt.insert(b.playerID);
        }
      }
    }
  }
  for (const BotPlacement& r : robotShare(0, 1)) dealt.insert(r.playerID);
  dealt.insert(kBombCarrierId);
  for (PlayerId id : dealt) EXPECT_TRUE(isBotOrRobotId(id)) << id;
  EXPECT_EQ(*std::max_element(dealt.begin(), dealt.end()), 44);
  EXPECT_TRUE(dealt.contains(34)) << "team 0's last bot with ten players in team 1";
  for (int actor = 1; actor <= 200; ++actor) {
    EXPECT_FALSE(isBotOrRobotId(humanPlayerId(actor))) << "actor " << actor;
  }
  EXPECT_EQ(humanPlayerId(1), 0);
  EXPECT_EQ(humanPlayerId(10), 9);
  EXPECT_EQ(humanPlayerId(11), 111);
}

TEST(BalanceTeams, KeepsChoicesAndEvensOutTheRest) {
  constexpr Team A = kTeamAny;
  const std::vector<std::pair<std::vector<Team>, std::vector<Team>>> cases = {
      {{A, A, A, A, A, A, A, A, A, A}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
      {{A}, {0}},
      // Five chose red: every other player goes blue, none makes a sixth red.
      {{A, 0, 0, A, 0, 0, A, 0, A, A}, {1, 0, 0, 1, 0, 0, 1, 0, 1, 1}},
      // Explicit choices stand even when lopsided; the rest fill the short side first.
      {{1, 1, 1, A, A, A}, {1, 1, 1, 0, 0, 0}},
      {{0, 0, 0, 0, 0, 0, A}, {0, 0, 0, 0, 0, 0, 1}},
      // Anything that is no side counts as no preference.
      {{7, -1, A}, {0, 1, 0}},
  };
  for (const auto& [wanted, expected] : cases) {
    EXPECT_EQ(balanceTeams(wanted), expected) << ::testing::PrintToString(wanted);
  }
}

TEST(FittingDances, KeepsDancesTaggedForTheHeroAndSkipsBadEntries) {
  const std::vector<CatalogueItem> catalogue = {
      {"0_dance", "dance", "Wave", "", {"All"}, {}},   {"1_dance", "dance", "Shuffle", "", {"Heavy"}, {}},
      {"2_dance", "dance", "Spin", "", {"Scout"}, {}}, {"3_dance", "dance", "Twirl", "", {"Heavy3"}, {}},
      {"x_dance", "dance", "Broken", "", {"All"}, {}},
  };
  std::vector<ItemInstance> owned;
  for (const char* id : {"0_dance", "1_dance", "2_dance", "3_dance", "x_dance", "9_dance"}) {
    ItemInstance i;
    i.itemId = id;
    i.itemClass = "dance";
    i.displayName = id;
    owned.push_back(i);
  }
  const auto got = fittingDances(owned, catalogue, "Heavy");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].idDance, 0);
  EXPECT_EQ(got[1].idDance, 1);
  EXPECT_EQ(got[2].idDance, 3);
  EXPECT_EQ(got[2].itemId, "3_dance");
}

}  // namespace
}  // namespace skirmish
