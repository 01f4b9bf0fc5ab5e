/*
 * Runs whole matches through runSim and checks the report it prints: when each world started and
 * ended, what decided the match, the roster, the scores and the coins. Nearly all tests fill a
 * SimOptions, pass it to simulate and read the parsed JSON, where "worlds" holds one entry per
 * client. Several tests compare those entries with each other, since the clients of a room must
 * agree on the match they shared. Others replay a seed, set the autopilot against idle humans, or
 * ask for options the command must refuse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "apps/skirmish/sim_command.h"
#include "match/match_roster.h"
#include "platform/engine.h"

namespace skirmish {
namespace {

// Leaves the status to the caller, so refusals can go through here too. A run that prints nothing
// gives a null value instead of a parse error, and the error text is copied only when asked for.
nlohmann::json simulate(const SimOptions& o, int& status, std::string* errors = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  status = runSim(o, out, err);
  if (errors != nullptr) *errors = err.str();
  return out.str().empty() ? nlohmann::json{} : nlohmann::json::parse(out.str());
}

// What the board shows the local team for the reported scores.
std::string resultByScores(const nlohmann::json& w) {
  // Teams are 0 and 1, so 1 - team is the other side. With scores [3, 5] and team 1, mine is 5 and
  // theirs is 3, which reads "Victory".
  const int mine = w["team_scores"][w["team"].get<int>()];
  const int theirs = w["team_scores"][1 - w["team"].get<int>()];
  return mine == theirs ? "Match Draw" : (mine > theirs ? "Victory" : "Defeated");
}

// The parameter is the number of clients in the room.
class SimReport : public ::testing::TestWithParam<int> {};

TEST_P(SimReport, EveryClientStartsAfterTheCountdownAndPlaysTheMatchTime) {
  SimOptions o;
  o.clients = GetParam();
  o.matchTime = 15;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(r["worlds"].size(), static_cast<std::size_t>(o.clients));
  int masters = 0;
  for (const auto& w : r["worlds"]) {
    masters += w["master"].get<bool>() ? 1 : 0;
    // Actor numbers start at 1 and player ids at 0, so actor 1 is player 0.
    EXPECT_EQ(w["player_id"].get<int>(), w["actor"].get<int>() - 1);
    const double started = w["battle_started_at"];
    // The battle may begin up to two seconds after the 30 second mark, but not before it.
    EXPECT_GE(started, 30.0);
    EXPECT_LE(started, 32.0);
    // The end may be a second off the asked 15; the extra 1e-6 keeps a difference of exactly one
    // second from failing on rounding.
    EXPECT_NEAR(w["ended_at"].get<double>() - started, 15.0, 1.0 + 1e-6);
    EXPECT_EQ(w["result"], resultByScores(w));
    EXPECT_GE(w["coins"].get<int>(), 50);
    EXPECT_EQ(w["ended_by"], "time");
    // A match that runs out of time is decided and ended at practically the same moment, unlike a
    // payload deploy, which leaves a gap of 5 seconds.
    EXPECT_NEAR(w["decided_at"].get<double>(), w["ended_at"].get<double>(), 0.05);
    EXPECT_TRUE(w["mode_state"].is_null()) << "team fight has no state of its own";
  }
  // However many clients there are, exactly one of them is the room's master.
  EXPECT_EQ(masters, 1);
}

// One client alone and a room of four, so both the single world and the shared match are covered.
INSTANTIATE_TEST_SUITE_P(Clients, SimReport, ::testing::Values(1, 4));

// Alone, an attacker on the autopilot pushes the cart home; the report is of the end the
// results show, 5 s after the deploy.
TEST(SimCommand, APayloadAttackerAloneDeploysAndTheMatchEndsFiveSecondsLater) {
  SimOptions o;
  o.mode = 3;
  o.noBots = true;
  o.seed = 1;  // plays for team 1
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  const auto& w = r["worlds"][0];
  // The rest of the test holds only for the attacking side, so a seed that gave team 0 stops it
  // here.
  ASSERT_EQ(w["team"], 1);
  EXPECT_EQ(w["ended_by"], "deploy");
  EXPECT_EQ(w["result"], "Victory");
  EXPECT_NEAR(w["ended_at"].get<double>() - w["decided_at"].get<double>(), 5.0, 0.1);
  EXPECT_EQ(w["mode_state"]["team_win"], 1);
  // The mode's own record of the deploy and the moment the match was decided must be one and the
  // same time.
  EXPECT_EQ(w["mode_state"]["deployed_at"], w["decided_at"]);
  EXPECT_GT(w["mode_state"]["cart_progress"].get<double>(), 0.8);
}

// Alone, with no bots and the human idle, the cart never moves: the defenders win by time.
TEST(SimCommand, APayloadMatchWithoutBotsEndsByTimeWithTheCartAtItsStart) {
  SimOptions o;
  o.mode = 3;
  o.noBots = true;
  o.idleHumans = true;
  o.matchTime = 10;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  const auto& w = r["worlds"][0];
  EXPECT_EQ(w["roster"].size(), 1u) << "no bots";
  EXPECT_EQ(w["ended_by"], "time");
  EXPECT_EQ(w["mode_state"]["team_win"], 0);
  EXPECT_TRUE(w["mode_state"]["deployed_at"].is_null());
  // An exact comparison is right here: a cart that nobody pushed has had nothing added to its
  // progress.
  EXPECT_EQ(w["mode_state"]["cart_progress"], 0.0);
  // The winner comes from the mode, not from the scores: team 0 wins, so the expected text depends
  // only on which side the human was given.
  EXPECT_EQ(w["result"], w["team"] == 0 ? "Victory" : "Defeated");
}

// A capture-the-flag room without bots, run to time: what ended it, when it was decided,
// and the mode's state, the same on every world.
TEST(SimCommand, ReportsTheEndAndTheCaptureTheFlagStateWithoutBots) {
  SimOptions o;
  o.mode = 1;
  o.clients = 2;
  o.matchTime = 15;
  o.noBots = true;
  o.idleHumans = true;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  for (const auto& w : r["worlds"]) {
    EXPECT_EQ(w["roster"].size(), 2u) << "no bots fill the teams";
    EXPECT_EQ(w["ended_by"], "time");
    // Running out of time leaves no pause between decision and end, so the two may differ by a
    // thirtieth of a second at most.
    EXPECT_NEAR(w["decided_at"].get<double>(), w["ended_at"].get<double>(), 1.0 / 30.0);
    const nlohmann::json& state = w["mode_state"];
    EXPECT_EQ(state["captures"], nlohmann::json::array({0, 0}));
    EXPECT_EQ(state["grabs"], nlohmann::json::array({0, 0}));
    // With no captures on either side the mode names no winner, which is -1, and the result falls
    // back to the scores.
    EXPECT_EQ(state["team_win"], -1);
    ASSERT_EQ(state["briefcases"].size(), 2u);
    for (const auto& b : state["briefcases"]) {
      EXPECT_EQ(b["state"], 0);
      // A briefcase that nobody has taken has a null carrier, not a player id.
      EXPECT_TRUE(b["carrier"].is_null());
    }
    EXPECT_EQ(w["result"], resultByScores(w)) << "equal captures: by the scores";
  }
}

// The human on the autopilot, alone: he fetches the enemy briefcase, carries it home and
// wins by two captures, long before the clock would.
TEST(SimCommand, ALoneHumanOnTheAutopilotWinsCaptureTheFlagByCaptures) {
  SimOptions o;
  o.mode = 1;
  o.noBots = true;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  const auto& w = r["worlds"][0];
  EXPECT_EQ(w["ended_by"], "capture");
  // Taken from the report because no seed is set here; the checks below hold for either side.
  const int team = w["team"];
  EXPECT_EQ(w["mode_state"]["captures"][team], 2);
  EXPECT_EQ(w["mode_state"]["team_win"], team);
  EXPECT_EQ(w["result"], "Victory");
  EXPECT_NEAR(w["decided_at"].get<double>(), w["ended_at"].get<double>(), 1.0 / 30.0);
  EXPECT_LT(w["ended_at"].get<double>() - w["battle_started_at"].get<double>(), 200.0) << "well before the time-out";
}

// Runs the same room twice, once for the text report and once for JSON, because the two show the
// timings in different shapes.
TEST(SimCommand, TimingsNameEveryPhaseForEveryWorld) {
  SimOptions o;
  o.clients = 2;
  o.matchTime = 5;
  o.timings = true;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runSim(o, out, err), 0) << err.str();
  const std::string text = out.str();
  for (const std::string world : {"client0 timings", "client1 timings"}) {
    const std::size_t at = text.find(world);
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out one world's part of the text: from its heading to the next " timings", or to the
    // end for the last world, where substr clamps the oversized length. Without the cut, a phase
    // missing for client0 could be found under client1.
    const std::string block = text.substr(at, text.find(" timings", at + world.size()) - at);
    for (const char* part : {"deliver", "physics", "starts", "update", "routines", "animate", "late", "render",
                             "destroys", "navigation", "animation", "network", "posted"}) {
      // The spaces on both sides make it match a whole word and not a piece of a longer one.
      EXPECT_NE(block.find(std::string(" ") + part + " "), std::string::npos) << part << " in " << block;
    }
  }

  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  for (const auto& w : r["worlds"]) {
    const auto& t = w["timings"];
    // Every world is stepped once per frame of the run, so its own count must equal the total.
    EXPECT_EQ(t["frames"].get<std::int64_t>(), r["frames"].get<std::int64_t>());
    // Ties the report to the enum's count, so a phase left out of the JSON fails here.
    EXPECT_EQ(t["us_per_frame"].size(), static_cast<std::size_t>(FrameTimings::kPhaseCount));
    EXPECT_GT(t["us_per_frame"]["physics"].get<double>(), 0.0);
    EXPECT_TRUE(t["animate_us"].contains("navigation"));
  }
}

TEST(SimCommand, RefusesWhatTheLobbyWouldRefuse) {
  struct Case {
    int mode;
    int clients;
  };
  // Each pair is a mode and a client count. Mode 0 plays with ten clients elsewhere in these
  // tests, so 11 is one too many.
  for (const Case c : {Case{2, 6}, Case{4, 2}, Case{5, 1}, Case{0, 11}}) {
    SimOptions o;
    o.mode = c.mode;
    o.clients = c.clients;
    // Starts at 0, the value of success, so the check below passes only if the run really set a
    // failure.
    int status = 0;
    std::string errors;
    simulate(o, status, &errors);
    EXPECT_NE(status, 0) << c.mode << "/" << c.clients;
    EXPECT_NE(errors.find("skirmish sim:"), std::string::npos);
  }
}

// A player missing from the roster fails the test by name and counts as 0, so the caller can carry
// on.
double damageOf(const nlohmann::json& w, int playerId) {
  for (const auto& e : w["roster"]) {
    if (e["player_id"].get<int>() == playerId) return e["damage"].get<double>();
  }
  ADD_FAILURE() << "player " << playerId << " is not on the board";
  return 0.0;
}

// By default the autopilot plays the human, who gets into the fight; --idle-humans leaves
// him where he spawned.
TEST(SimCommand, TheHumanFightsOnTheAutopilotUnlessIdle) {
  SimOptions o;
  // One seed for both runs, so the idle flag is the only option that differs between them.
  o.seed = 1;
  o.matchTime = 30;
  o.json = true;
  for (const bool idle : {false, true}) {
    o.idleHumans = idle;
    int status = -1;
    const nlohmann::json r = simulate(o, status);
    ASSERT_EQ(status, 0);
    // The room has a single client, whose player id is 0.
    const double damage = damageOf(r["worlds"][0], 0);
    if (idle) {
      EXPECT_EQ(damage, 0.0);
    } else {
      EXPECT_GT(damage, 0.0);
    }
  }
}

}  // namespace
}  // namespace skirmish

namespace skirmish {
namespace {

// One room to try: how many humans join, and the seed of the run.
struct RoomCase {
  int clients;
  std::uint64_t seed;
};

class FullRoster : public ::testing::TestWithParam<RoomCase> {};

// Players with no side preference come out five a side in a full room, whatever the seed.
TEST_P(FullRoster, EveryWorldListsTheSameTenHeroesUnderTheSpawningFormulas) {
  SimOptions o;
  o.mode = 0;
  o.clients = GetParam().clients;
  o.seed = GetParam().seed;
  o.matchTime = 5;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  // The roster of the first world, kept as (player id, team, bot) so that the later worlds can be
  // compared with it whatever order they list it in.
  std::set<std::tuple<int, int, bool>> first;
  for (const auto& w : r["worlds"]) {
    std::set<std::tuple<int, int, bool>> seen;
    std::array<int, 2> perTeam{0, 0};
    int humansBlue = 0;
    for (const auto& e : w["roster"]) {
      const int id = e["player_id"];
      const int team = e["team"];
      ASSERT_TRUE(team == 0 || team == 1);
      ++perTeam[static_cast<std::size_t>(team)];
      // Humans on team 1 shift the border between the two teams' bot ids, so they are counted
      // before the ids are checked.
      if (!e["bot"].get<bool>() && team == 1) ++humansBlue;
      EXPECT_TRUE(seen.emplace(id, team, e["bot"].get<bool>()).second) << "player id " << id << " twice";
      EXPECT_GE(e["hero_id"].get<int>(), 0);
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(perTeam[0], 5);
    EXPECT_EQ(perTeam[1], 5);
    const int humans = o.clients;
    // Humans hold the ids from 0; bots of team 0 follow from humans + 20 and those of team 1 from
    // 25 + humansBlue up to 29. With 3 humans, one of them on team 1, team 0 has bots 23 to 25 and
    // team 1 has 26 to 29: three and four bots, which with two humans and one make five a side.
    for (const auto& [id, team, bot] : seen) {
      if (!bot) {
        EXPECT_LT(id, humans);
      } else if (team == 0) {
        EXPECT_GE(id, humans + 20);
        EXPECT_LT(id, 25 + humansBlue);
      } else {
        EXPECT_GE(id, 25 + humansBlue);
        EXPECT_LT(id, 30);
      }
    }
    if (first.empty()) first = seen;
    EXPECT_EQ(seen, first) << "every client holds the same roster";
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullRoster, ::testing::Values(RoomCase{3, 1}, RoomCase{10, 1}, RoomCase{10, 3}),
                         [](const auto& info) {
                           // Gives names such as 10ClientsSeed3. The seed must be part of it,
                           // since two cases have ten clients and test names may not repeat.
                           return std::to_string(info.param.clients) + "ClientsSeed" + std::to_string(info.param.seed);
                         });

// Two runs of one seeded room must agree on everything but how long the machine took.
// Kills, deaths and damage per player id, with the events a world dropped after its own
// end added back: then every world of a room tells the same match.
struct Tally {
  int kills = 0;
  int deaths = 0;
  double damage = 0.0;
};

// Worlds do not end at the same instant, so one may ignore a hit that another still counted.
// Adding the ignored events to the roster's figures evens that out.
std::map<int, Tally> tallyWithIgnored(const nlohmann::json& w) {
  std::map<int, Tally> out;
  for (const auto& e : w["roster"]) {
    Tally& t = out[e["player_id"].get<int>()];
    t.kills += e["kill"].get<int>();
    t.deaths += e["deaths"].get<int>();
    t.damage += e["damage"].get<double>();
  }
  for (const auto& e : w["ignored_after_end"]) {
    // A death counts twice, once for the victim and once as a kill for the player in "by". If
    // player 2 died to player 7 after the end, 2 gains a death and 7 a kill.
    if (e["kind"] == "death") {
      ++out[e["player_id"].get<int>()].deaths;
      ++out[e["by"].get<int>()].kills;
    } else {
      out[e["by"].get<int>()].damage += e["amount"].get<double>();
    }
  }
  return out;
}

TEST(SimCommand, EveryWorldOfARoomCountsTheSameFight) {
  SimOptions o;
  o.mode = 0;
  o.clients = 4;
  o.seed = 5;
  o.matchTime = 30;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  const std::map<int, Tally> first = tallyWithIgnored(r["worlds"][0]);
  int kills = 0;
  double humanDamage = 0.0;
  for (const auto& [id, t] : first) {
    kills += t.kills;
    // Ids below the number of clients belong to humans, the rest to bots.
    if (id < o.clients) humanDamage += t.damage;
  }
  EXPECT_GT(kills, 0) << "the bots fought";
  EXPECT_GT(humanDamage, 0.0) << "the humans on the autopilot fought too";
  for (const auto& w : r["worlds"]) {
    EXPECT_LE(w["ignored_after_end"].size(), 10u);
    // The result follows the scores this world itself reported, without the ignored events added
    // back.
    EXPECT_EQ(w["result"], resultByScores(w));
    const std::map<int, Tally> here = tallyWithIgnored(w);
    // Stops before the lookups below, which would throw for a player this world lacks.
    ASSERT_EQ(here.size(), first.size());
    for (const auto& [id, t] : first) {
      const Tally& h = here.at(id);
      EXPECT_EQ(h.kills, t.kills) << "player " << id << " on actor " << w["actor"];
      EXPECT_EQ(h.deaths, t.deaths) << "player " << id << " on actor " << w["actor"];
      // Damage is a sum of fractions, so it may differ by a thousandth of its size: 2.5 for 2500.
      // The floor of 1 keeps the margin at 0.001 for small sums.
      EXPECT_NEAR(h.damage, t.damage, 1e-3 * std::max(1.0, t.damage)) << "player " << id << " on actor " << w["actor"];
    }
  }
}

TEST(SimCommand, TheSameSeedPlaysTheSameRoomMatch) {
  SimOptions o;
  o.mode = 0;
  o.clients = 3;
  o.seed = 7;
  o.matchTime = 10;
  // Some latency is set so that delayed messages, too, have to arrive the same way in both runs.
  o.latencyMs = 30;
  o.json = true;
  int first = -1;
  int second = -1;
  nlohmann::json a = simulate(o, first);
  nlohmann::json b = simulate(o, second);
  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 0);
  // The real time a run took depends on the machine, so it is removed before the reports are
  // compared whole.
  a.erase("wall_seconds");
  b.erase("wall_seconds");
  EXPECT_EQ(a, b) << a.dump(1) << "\n---\n" << b.dump(1);
}

// Every world collects its coins and is paid what its own roster entry earned.
TEST(SimCommand, EveryWorldIsPaidTheCoinsOfItsOwnRosterEntry) {
  SimOptions o;
  o.clients = 2;
  o.matchTime = 10;
  o.json = true;
  int status = -1;
  const nlohmann::json r = simulate(o, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(r["worlds"].size(), 2u);
  for (const auto& w : r["worlds"]) {
    EXPECT_TRUE(w["paid"].get<bool>());
    const auto& roster = w["roster"];
    const auto own =
        std::find_if(roster.begin(), roster.end(), [&](const auto& e) { return e["player_id"] == w["player_id"]; });
    // The iterator is read just below, so a world that is missing from its own roster has to stop
    // the test here.
    ASSERT_NE(own, roster.end());
    // Rebuilds the record from the reported figures and puts it through the game's own matchCoins,
    // so the expected pay follows if the formula changes.
    const PlayerRecord record{.damage = (*own)["damage"].get<float>(),
                              .kill = (*own)["kill"].get<int>(),
                              .deaths = (*own)["deaths"].get<int>()};
    EXPECT_EQ(w["coins"].get<int>(), static_cast<int>(matchCoins(record, 200)));
  }
}

}  // namespace
}  // namespace skirmish
