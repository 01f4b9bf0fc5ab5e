/*
 * Checks how strings from the backend become typed game state, and how the loading bar fills.
 * Player data falls back field by field, while remote configuration is read in a fixed order and
 * stops at the first bad value. These tests call `RunState` directly in a bare `World`, with no
 * login or backend. Each case puts marker values in the fields first, to tell an untouched field
 * from one that was set.
 */
#include "frontend/run_state.h"

#include <gtest/gtest.h>

#include "frontend/load_bar_controller.h"
#include "platform/backend/seed_data.h"
#include "platform/ui.h"

namespace skirmish::test {
namespace {

// `state` refers to a component inside `world`, so `world` has to stay declared before it: members
// are initialised in that order.
class RunStateTest : public ::testing::Test {
 protected:
  // Reads the title data from the asset directory, which gives the configuration cases a complete
  // and valid set to spoil one key at a time.
  std::map<std::string, std::string> defaults() {
    return loadTitleDataFile(std::filesystem::path(SKIRMISH_ASSET_DIR) / "config" / "title_data.json").value();
  }

  World world;
  RunState& state = world.createObject("GameManagerAll").addComponent<RunState>();
};

// A value that is not a number or lies out of range reads as 0 without harming its neighbours. In
// "7--x-9" the parts are 7, nothing, x and 9, giving 7, 0, 0, 9, and 0 for the absent fifth. A
// sixth part is dropped. Without `match_list` the result is false, yet the hero and day have
// already been taken.
TEST_F(RunStateTest, PlayerDataOutOfShapeReadsAsTheDefaults) {
  struct Case {
    std::map<std::string, std::string> data;
    int hero;
    int day;
    std::array<int, 5> matchs;
    bool complete;
  };
  const std::map<std::string, std::string> base{{"helmet_last", "cap"}, {"misc_last", "scarf"}};
  auto with = [&](std::map<std::string, std::string> extra) {
    // Inserting into a map keeps entries that already exist, so a case's own keys win over the
    // base.
    extra.insert(base.begin(), base.end());
    return extra;
  };
  const Case cases[] = {
      {with({{"character_use", "8"}, {"day_last", "366"}, {"match_list", "1-2-3-4-5"}}), 8, 366, {1, 2, 3, 4, 5}, true},
      {with({{"character_use", "12"}, {"day_last", "abc"}, {"match_list", "1-2"}}), 0, 0, {1, 2, 0, 0, 0}, true},
      {with({{"character_use", "-1"}, {"day_last", "-3"}, {"match_list", "1-2-3-4-5-6"}}), 0, 0, {1, 2, 3, 4, 5}, true},
      {with({{"character_use", "abc"}, {"match_list", "a-b-c-d-e"}}), 0, 0, {0, 0, 0, 0, 0}, true},
      {with({{"match_list", "7--x-9"}}), 0, 0, {7, 0, 0, 9, 0}, true},
      {{{"character_use", "3"}, {"day_last", "12"}}, 3, 12, {9, 9, 9, 9, 9}, false},  // needs the repair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    // Nines and "old" are values no case supplies, so finding them afterwards means the field was
    // not written.
    state.user.matchs.fill(9);
    state.user.helmet = "old";
    EXPECT_EQ(state.readPlayerData(c.data), c.complete);
    EXPECT_EQ(state.user.character_use, c.hero);
    EXPECT_EQ(state.user.day_last, c.day);
    EXPECT_EQ(state.user.matchs, c.matchs);
    EXPECT_EQ(state.user.helmet, c.complete ? "cap" : "old");
    // The cases share one state, so `misc` still holds "scarf" when the last case begins. An
    // incomplete read empties it, while the helmet keeps "old".
    EXPECT_EQ(state.user.misc, c.complete ? "scarf" : "");
  }
}

// The counts show the order of reading: `diamond_per_ads` is first, so a bad value there gives 0.
// Six keys come before `QC`, seven before `match_time_tf`, nine before `match_time_tf_2` and
// twelve before `max_player`. A full read gives 14. Values read before the stop stay applied.
TEST_F(RunStateTest, RemoteConfigurationStopsAtTheFirstValueOutOfRange) {
  struct Case {
    const char* key;
    const char* value;
    int taken;  // keys read before the parse stops
  };
  const Case cases[] = {
      {"QC", "7", 6},           {"QC", "3", 14},         {"match_time_tf_2", "0", 9}, {"match_time_tf", "-30", 7},
      {"max_player", "11", 12}, {"max_player", "0", 12}, {"max_player", "1", 14},     {"diamond_per_ads", "70000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    state.QC = 9;
    state.matchTime.assign(8, -1);
    state.maxPlayer = -1;
    state.inviteLink = "before";
    auto title = defaults();
    title[c.key] = c.value;
    EXPECT_EQ(state.applyRemoteConfig(title), c.taken);
    // The invite link is read last, so it changes only when the whole configuration was accepted.
    EXPECT_EQ(state.inviteLink, c.taken == 14 ? "no" : "before");
    if (c.taken <= 6) {
      EXPECT_EQ(state.QC, 9);
      EXPECT_EQ(state.matchTime[0], -1);
    }
    if (c.taken <= 12) {
      EXPECT_EQ(state.maxPlayer, -1);
    }
  }

  // Without "QC" the ad mode, match times, room size and invite link keep their values.
  auto title = defaults();
  // A missing `QC` stops the read with the same count of 6 as a bad one. The daily diamonds are
  // among those six and still change.
  title.erase("QC");
  title["diamonds_daily"] = "33";
  state.QC = 2;
  state.matchTime.assign(8, 77);
  state.maxPlayer = 4;
  EXPECT_EQ(state.applyRemoteConfig(title), 6);
  EXPECT_EQ(state.diamondDaily, 33);
  EXPECT_EQ(state.QC, 2);
  EXPECT_EQ(state.matchTime[4], 77);
  EXPECT_EQ(state.maxPlayer, 4);
}

// The starting fill is set as soon as the component is added, before a frame runs. At the slowest
// pace, a quarter of the frame time, a whole bar takes four seconds, so five are enough to see the
// panel hide.
TEST(LoadBar, FillsAtItsOwnPaceAndHidesItsParentWhenNearlyFull) {
  World world;
  GameObject& panel = world.createObject("LoadingPanel");
  GameObject& bar = world.createObject("LoadingBar", &panel.transform());
  auto& image = bar.addComponent<ui::Image>();
  auto& controller = bar.addComponent<LoadBarController>();
  EXPECT_GE(controller.fill(), 0.0f);
  EXPECT_LT(controller.fill(), LoadBarController::kStartMax);
  EXPECT_FLOAT_EQ(image.fillAmount(), controller.fill());
  world.runFor(0.2);
  EXPECT_GT(controller.fill(), 0.0f);
  // At least a quarter and at most all of the frame time each frame.
  EXPECT_TRUE(world.runUntil([&] { return !panel.activeInHierarchy(); }, 5.0));
  EXPECT_GT(controller.fill(), LoadBarController::kFull);
  EXPECT_GT(world.time().unscaledTime, 0.65);
}

}  // namespace
}  // namespace skirmish::test
