/*
 * Records whole offline matches frame by frame and checks what the player saw and heard. `record`
 * steps the world until the match ends, collecting clock texts, pulses and respawn waits on the
 * way and the audio log, times and scores afterwards. The timeline cases are read-only checks on
 * one of two cached recordings, an undisturbed match of 20 seconds or one that `disturb`
 * interferes with. Two further tests run matches of their own, for the two-digit format and for
 * the loading wait.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "match_fixture.h"
#include "platform/animation.h"

namespace skirmish {
namespace {

// Everything an offline match shows over its life, sampled every frame.
struct Timeline {
  std::vector<std::string> texts;  // txtTime, each change once
  // Time and clip name of each cue, in the order of the audio log.
  std::vector<std::pair<double, std::string>> cues;
  int pulses = 0;
  std::map<int, int> respawnAtPercent;  // 0, 50, 100 -> maxTimeRespawn
  double battleStartedAt = -1.0;
  double endedAt = -1.0;
  int ownScore = 0;  // the local team's and the other's, at the end
  int otherScore = 0;

  int cueCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(cues.begin(), cues.end(), [&](const auto& c) { return c.second == clip; }));
  }
  bool showed(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

// What a disturbed match goes through: the start message again half-way, the wall clock
// jumping over the five-second mark (an app paused for two seconds), the end twice more.
void disturb(World& world, ArenaManager& arena, const std::string& text, const std::string& before) {
  // Acts only on the frame where the text changes. `before` is the last recorded text, so this has
  // to run before the new one is appended; otherwise the two would always be equal.
  if (text == before) return;
  if (text == "00:15") arena.StartBattle();
  if (text == "00:06") {
    // The cast to a reference throws if the world runs on another kind of clock, so a disturbed
    // recording cannot silently go undisturbed. Adding 2 seconds at "00:06" takes the display to
    // about "00:04".
    auto& clock = dynamic_cast<VirtualClock&>(world.wallClock());
    clock.set(clock.now() + std::chrono::seconds(2));
  }
}

Timeline record(int matchTime, bool disturbed = false) {
  WorldOptions options;
  options.name = "offline";
  auto world = makeOfflineWorld(std::move(options));
  test::prepareMatch(*world, {1}, 0, matchTime);
  EXPECT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  Timeline t;
  ArenaManager& arena = test::arena(*world);
  Animator* pulse = world->find("TxtTime")->getComponent<Animator>();
  bool wasPulsing = false;
  // The time limit ends the loop if the match never does. For 20 seconds it is 80, well above the
  // loading, the countdown of 30 and the match together.
  while (!arena.endGame && world->time().time < matchTime + 60.0) {
    world->step();
    const std::string text = test::clockText(*world);
    if (disturbed) disturb(*world, arena, text, t.texts.empty() ? std::string() : t.texts.back());
    // Stores a text only when it differs from the last one, so a second shown for many frames
    // gives one entry.
    if (!text.empty() && (t.texts.empty() || t.texts.back() != text)) t.texts.push_back(text);
    const bool pulsing = pulse->isInState("Pulse");
    // Counts entries into the state, not frames spent in it.
    if (pulsing && !wasPulsing) ++t.pulses;
    wasPulsing = pulsing;
    if (arena.startedGame) {
      // Adding 0.5 before the cut rounds to the nearest percent: 10 of 20 seconds gives 50.5 and
      // so 50. Several frames can round to the same percent; `emplace` keeps the first one's
      // value.
      const int percent = static_cast<int>(arena.currentTime / static_cast<float>(matchTime) * 100.0f + 0.5f);
      if (percent == 0 || percent == 50) t.respawnAtPercent.emplace(percent, arena.maxTimeRespawn);
    }
  }
  // Taken after the loop, since the sampling above keeps only 0 and 50.
  t.respawnAtPercent[100] = arena.maxTimeRespawn;
  // Both ways into the end are called again on a finished match. The 60 frames give a repeated end
  // time to play its cues, and the log is read only after them.
  if (disturbed) {
    arena.OnEndGameMessage();
    arena.BeginEndGame();
    for (int i = 0; i < 60; ++i) world->step();
  }
  for (const AudioCue& c : world->system<AudioSystem>()->log()) t.cues.emplace_back(c.time, c.clip);
  t.battleStartedAt = arena.battleStartedAt();
  t.endedAt = arena.endedAt();
  const MatchRoster* roster = MatchRoster::instance(*world);
  t.ownScore = roster->GetTeamScore(static_cast<Team>(arena.playerTeam));
  // Teams are 0 and 1, so 1 minus the local team is the other.
  t.otherScore = roster->GetTeamScore(static_cast<Team>(1 - arena.playerTeam));
  return t;
}

const Timeline& shortMatch() {
  // Recorded on first use and then shared, so the cases don't each replay a match and any one of
  // them can run alone.
  static const Timeline t = record(20);
  return t;
}

const Timeline& disturbedMatch() {
  static const Timeline t = record(20, true);
  return t;
}

struct TimelineCase {
  const char* name;
  std::function<void(const Timeline&)> check;
  bool disturbed = false;
  // gtest prints parameters through this, so a failure shows the case's name and not the raw bytes
  // of the struct.
  friend void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }
};

class MatchTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(MatchTimeline, Shows) { GetParam().check(GetParam().disturbed ? disturbedMatch() : shortMatch()); }

INSTANTIATE_TEST_SUITE_P(
    Clock, MatchTimeline,
    ::testing::Values(
        TimelineCase{"countdown_30_to_1",
                     [](const Timeline& t) {
                       ASSERT_GE(t.texts.size(), 30u);
                       for (int i = 0; i < 30; ++i) {
                         // Index 0 is "start in 30s" and index 29 is "start in 1s".
                         EXPECT_EQ(t.texts[static_cast<std::size_t>(i)], "start in " + std::to_string(30 - i) + "s");
                       }
                       EXPECT_EQ(t.texts[30], "00:20");
                     }},
        TimelineCase{"battle_starts_on_the_tick_after_1",
                     [](const Timeline& t) {
                       // The countdown takes 30 seconds; the rest of the range leaves room for
                       // loading and the last tick.
                       EXPECT_GE(t.battleStartedAt, 30.0);
                       EXPECT_LE(t.battleStartedAt, 32.0);
                       EXPECT_NEAR(t.endedAt - t.battleStartedAt, 20.0, 1.0);
                     }},
        TimelineCase{
            "cues_at_10_5_and_start",
            [](const Timeline& t) {
              EXPECT_EQ(t.cueCount("TenSecondsLeft"), 1);
              EXPECT_EQ(t.cueCount("BattleStart"), 1);
              // Once in the countdown and once in the last seconds of the clock.
              EXPECT_EQ(t.cueCount("FiveSecondsLeft"), 2);
              EXPECT_EQ(t.cueCount("MatchEnd"), 1);
              auto at = [&](const std::string& clip) {
                return std::find_if(t.cues.begin(), t.cues.end(), [&](auto& c) { return c.second == clip; })->first;
              };
              // Ten seconds before the start places this cue in the countdown. As it is counted
              // once above, the match clock's own last ten seconds don't play it.
              EXPECT_NEAR(at("BattleStart") - at("TenSecondsLeft"), 10.0, 0.1);
            }},
        TimelineCase{"last_ten_seconds_pulse_9_to_1",
                     [](const Timeline& t) {
                       // One pulse for each second from 9 to 1, so the animator has to leave the
                       // state between seconds; "00:10" and "00:00" bring none.
                       EXPECT_EQ(t.pulses, 9);
                       for (int s = 9; s >= 1; --s) EXPECT_TRUE(t.showed("00:0" + std::to_string(s)));
                       EXPECT_EQ(t.texts.back(), "00:00");
                     }},
        TimelineCase{"respawn_wait_grows_10_17_25",
                     [](const Timeline& t) {
                       // `at` throws when a percent was never sampled, which fails the case too.
                       EXPECT_EQ(t.respawnAtPercent.at(0), 10);
                       EXPECT_EQ(t.respawnAtPercent.at(50), 17);
                       EXPECT_EQ(t.respawnAtPercent.at(100), 25);
                     }},
        // The bots fight: whichever way it ends, a draw is heard as a victory.
        TimelineCase{"the_end_cue_follows_the_scores_a_draw_is_a_victory",
                     [](const Timeline& t) {
                       const bool won = t.ownScore >= t.otherScore;
                       EXPECT_EQ(t.cueCount("Victory"), won ? 1 : 0);
                       EXPECT_EQ(t.cueCount("Lose"), won ? 0 : 1);
                     }},
        TimelineCase{"a_resent_start_restarts_nothing",
                     [](const Timeline& t) {
                       // "00:20" is the clock's first text; a restart at "00:15" would show it a
                       // second time.
                       EXPECT_EQ(std::count(t.texts.begin(), t.texts.end(), "00:20"), 1);
                       EXPECT_EQ(t.cueCount("BattleStart"), 1);
                       // 20 seconds less the 2 that the clock jumped.
                       EXPECT_NEAR(t.endedAt - t.battleStartedAt, 18.0, 1.0)
                           << "the paused two seconds count as match time";
                     },
                     true},
        TimelineCase{"the_five_second_cue_plays_when_the_5_is_skipped",
                     [](const Timeline& t) {
                       EXPECT_FALSE(t.showed("00:05"));
                       // One cue belongs to the countdown. The second must come although the
                       // display goes from 6 to 4.
                       EXPECT_EQ(t.cueCount("FiveSecondsLeft"), 2);
                     },
                     true},
        TimelineCase{"the_end_runs_once",
                     [](const Timeline& t) {
                       EXPECT_EQ(t.cueCount("MatchEnd"), 1);
                       EXPECT_EQ(t.cueCount("Victory") + t.cueCount("Lose"), 1);
                       EXPECT_EQ(t.texts.back(), "00:00");
                     },
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchClock, MinutesAndSecondsHaveTwoDigits) {
  // 65 seconds starts the clock at "01:05" and crosses the minute, which the short recordings
  // never do.
  const Timeline t = record(65);
  EXPECT_TRUE(t.showed("01:05"));
  EXPECT_TRUE(t.showed("01:00"));
  EXPECT_TRUE(t.showed("00:59"));
}

TEST(MatchLoading, OfflineAPlayerWhoNeverLoadsHoldsTheStartForOneSecond) {
  WorldOptions options;
  options.name = "offline";
  auto world = makeOfflineWorld(std::move(options));
  // Actor 7 has no client here, so its loaded notice never comes.
  test::prepareMatch(*world, {1, 7}, 0, 20);
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  ArenaManager& arena = test::arena(*world);
  world->runUntil([&] { return arena.allLoaded(); }, 5.0);
  EXPECT_TRUE(arena.allLoaded());
  // No frame is stepped before the scene loads, so world time is also the time spent waiting.
  EXPECT_NEAR(world->time().time, 1.0, 0.05);
}

}  // namespace
}  // namespace skirmish
