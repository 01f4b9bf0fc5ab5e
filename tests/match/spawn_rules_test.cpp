#include "match/spawn_rules.h"

#include <gtest/gtest.h>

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
