/*
 * Checks the arithmetic that turns match records into a summary, on a small table whose totals can
 * be worked out by hand. The interval function is tested first because the class figures are
 * compared with it. The last test covers the step before the summary, reading a match record out
 * of a JSON report.
 */
#include "apps/skirmish/lab_summary.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

struct IntervalCase {
  int wins;
  int trials;
  double low;
  double high;
};

// With z squared about 3.8415, 0 wins of 5 reach up to 3.8415 / 8.8415 = 0.4345, and 5 of 5 start
// at 5 / 8.8415 = 0.5655. The bounds stay within 0 and 1 even there.
TEST(LabSummary, WinRateIntervalIsWilsonsAt95Percent) {
  for (const IntervalCase& c : {IntervalCase{7, 10, 0.3968, 0.8922}, IntervalCase{0, 5, 0.0, 0.4345},
                                IntervalCase{5, 5, 0.5655, 1.0}, IntervalCase{50, 100, 0.4038, 0.5962}}) {
    const Interval i = winRateInterval(c.wins, c.trials);
    // The expected bounds are rounded to four decimals, hence the tolerance.
    EXPECT_NEAR(i.low, c.low, 1e-4) << c.wins << "/" << c.trials;
    EXPECT_NEAR(i.high, c.high, 1e-4) << c.wins << "/" << c.trials;
  }
}

// The hero id doubles as the player id, so a hero may appear only once in a match if its players
// are to stay distinct.
LabRecord hero(int heroId, int team, SideResult result, int kills, int deaths, double damage) {
  return {.playerId = heroId,
          .team = team,
          .heroId = heroId,
          .kills = kills,
          .deaths = deaths,
          .damage = damage,
          .result = result};
}

// Two matches of mode 0 and one of mode 2; heroes 0..2 play, the other six never do.
std::vector<LabMatch> table() {
  using enum SideResult;
  return {
      {.seed = 1,
       .mode = 0,
       .minutes = 5.0,
       .wallSeconds = 2.0,
       .teamScores = {3, 1},
       .records = {hero(0, 0, Win, 3, 1, 500.0), hero(1, 1, Loss, 1, 3, 250.0)}},
      {.seed = 2,
       .mode = 0,
       .minutes = 3.0,
       .wallSeconds = 1.0,
       .endedBy = "time",
       .records = {hero(0, 1, Draw, 0, 0, 0.0), hero(1, 0, Draw, 2, 2, 110.0)}},
      {.seed = 3,
       .mode = 2,
       .minutes = 2.0,
       .wallSeconds = 4.0,
       .records = {hero(2, 0, Loss, 1, 0, 60.0), hero(0, 1, Win, 4, 0, 100.0)}},
  };
}

TEST(LabSummary, ClassesCountTheirMatchesAndFiguresPerMinutePlayed) {
  const nlohmann::json s = summarizeLab(table(), {});
  ASSERT_EQ(s["classes"].size(), 9u);
  const nlohmann::json& soldier = s["classes"][0];
  EXPECT_EQ(soldier["matches"], 3);
  EXPECT_EQ(soldier["wins"], 2);
  EXPECT_EQ(soldier["draws"], 1);
  EXPECT_EQ(soldier["losses"], 0);
  EXPECT_DOUBLE_EQ(soldier["win_rate"].get<double>(), 2.0 / 3.0);
  EXPECT_NEAR(soldier["win_rate_95"][0].get<double>(), winRateInterval(2, 3).low, 1e-12);
  // Hero 0 plays all three matches: 5 + 3 + 2 = 10 minutes, with 3 + 0 + 4 = 7 kills, 1 death and
  // 600 damage, hence 0.7, 0.1 and 60 a minute.
  EXPECT_DOUBLE_EQ(soldier["minutes"].get<double>(), 10.0);
  EXPECT_DOUBLE_EQ(soldier["kills_per_minute"].get<double>(), 0.7);
  EXPECT_DOUBLE_EQ(soldier["deaths_per_minute"].get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(soldier["damage_per_minute"].get<double>(), 60.0);
  EXPECT_DOUBLE_EQ(s["classes"][1]["win_rate"].get<double>(), 0.0);
  // Hero 1 misses the third match, so its 250 + 110 = 360 damage is spread over 8 minutes, not 10.
  EXPECT_DOUBLE_EQ(s["classes"][1]["damage_per_minute"].get<double>(), 45.0);

  const nlohmann::json& unplayed = s["classes"][8];
  EXPECT_EQ(unplayed["hero_id"], 8);
  EXPECT_EQ(unplayed["matches"], 0);
  // Without matches or minutes there is nothing to divide by, so the rates are null; a 0 would
  // read as a hero that always loses.
  for (const char* figure : {"win_rate", "win_rate_95", "kills_per_minute", "deaths_per_minute", "damage_per_minute"}) {
    EXPECT_TRUE(unplayed[figure].is_null()) << figure;
  }
}

TEST(LabSummary, ModesCountEachSideOncePerMatch) {
  const nlohmann::json s = summarizeLab(table(), {.jobs = 3, .oneJob = 0.5, .allJobs = 1.25});
  // Only modes that were played get an entry, so index 1 below is mode 2.
  ASSERT_EQ(s["modes"].size(), 2u);
  const nlohmann::json& fight = s["modes"][0];
  EXPECT_EQ(fight["mode"], 0);
  EXPECT_EQ(fight["matches"], 2);
  EXPECT_EQ(fight["sides"][0]["wins"], 1);
  EXPECT_EQ(fight["sides"][0]["draws"], 1);
  EXPECT_DOUBLE_EQ(fight["sides"][1]["win_rate"].get<double>(), 0.0);
  // The two matches of mode 0 last 5 and 3 minutes.
  EXPECT_DOUBLE_EQ(fight["match_minutes"]["mean"].get<double>(), 4.0);
  EXPECT_DOUBLE_EQ(fight["match_minutes"]["min"].get<double>(), 3.0);
  // Only the second match names what ended it; the first one's empty endedBy is not counted.
  EXPECT_EQ(fight["ended_by"], (nlohmann::json{{"time", 1}}));
  EXPECT_EQ(s["modes"][1]["sides"][1]["wins"], 1);

  ASSERT_EQ(s["per_match"].size(), 3u);
  EXPECT_DOUBLE_EQ(s["per_match"][2]["wall_seconds"].get<double>(), 4.0);
  EXPECT_EQ(s["per_match"][0]["team_scores"], (nlohmann::json{3, 1}));
  // The rate on all jobs over the rate on one: 1.25 / 0.5.
  EXPECT_DOUBLE_EQ(s["throughput"]["ratio"].get<double>(), 2.5);
  EXPECT_TRUE(summarizeLab({}, {})["throughput"]["ratio"].is_null());
}

TEST(LabSummary, AReportGivesEverySideTheLocalResultOrItsOpposite) {
  const nlohmann::json report = nlohmann::json::parse(R"({
    "mode": 0, "seed": 9, "wall_seconds": 1.5,
    "worlds": [{"player_id": 0, "team": 1, "ended_by": null, "result": "Defeated", "coins": 120, "battle_started_at": 30.0,
                "ended_at": 330.0, "team_scores": [7, 4],
                "roster": [{"player_id": 0, "bot": false, "team": 1, "hero_id": 4, "kill": 2, "deaths": 5,
                            "damage": 300.5},
                           {"player_id": 21, "bot": true, "team": 0, "hero_id": 6, "kill": 5, "deaths": 2,
                            "damage": 800.0}]}]})");
  const LabMatch m = labMatchFromReport(report);
  EXPECT_EQ(m.seed, 9u);
  // A null in the report becomes an empty string.
  EXPECT_EQ(m.endedBy, "");
  // From the battle's start to its end: (330 - 30) / 60.
  EXPECT_DOUBLE_EQ(m.minutes, 5.0);
  EXPECT_DOUBLE_EQ(m.wallSeconds, 1.5);
  ASSERT_EQ(m.records.size(), 2u);
  // The local player is on team 1 and was defeated, so team 1 gets the loss and the bot on team 0
  // the win.
  EXPECT_EQ(m.records[0].result, SideResult::Loss);
  EXPECT_EQ(m.records[0].coins, 120);
  EXPECT_DOUBLE_EQ(m.records[0].damage, 300.5);
  EXPECT_EQ(m.records[1].result, SideResult::Win);
  // The report gives coins for the local player alone; the bot's stay unset instead of becoming 0.
  EXPECT_FALSE(m.records[1].coins.has_value());

  nlohmann::json drawn = report;
  // A draw has no opposite, so the other side draws as well.
  drawn["worlds"][0]["result"] = "Match Draw";
  drawn["worlds"][0]["ended_by"] = "captures";
  EXPECT_EQ(labMatchFromReport(drawn).records[1].result, SideResult::Draw);
  EXPECT_EQ(labMatchFromReport(drawn).endedBy, "captures");
}

}  // namespace
}  // namespace skirmish
