/*
 * Turns `sim` reports into flat match records, and a set of those records into one JSON summary.
 * `labMatchFromReport` reads one report and gives each hero the result of its side, worked out
 * from the local player's result. `summarizeLab` then passes over the records separately by hero,
 * by mode and by match, with `Tally` counting results for the first two. The functions share no
 * state, so the summary depends only on its arguments. A rate with no trials or no minutes behind
 * it is written as null.
 */
#include "apps/skirmish/lab_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/types.h"

namespace skirmish {

namespace {

// The two-sided 95 % point of the standard normal distribution: 2.5 % lies beyond it on each side.
constexpr double kZ95 = 1.959963984540054;

// The texts must match exactly; anything else, an empty text included, counts as a draw.
SideResult localResult(const std::string& text) {
  if (text == "Victory") return SideResult::Win;
  if (text == "Defeated") return SideResult::Loss;
  return SideResult::Draw;
}

// The report states only the local side's result, so the other side gets its mirror image: with
// local team 0 winning, team 1 has a loss. A team that is not playable on either side of the
// comparison makes it a draw.
SideResult resultOf(int team, int localTeam, SideResult local) {
  if (!isPlayableTeam(team) || !isPlayableTeam(localTeam) || local == SideResult::Draw) return SideResult::Draw;
  if (team == localTeam) return local;
  return local == SideResult::Win ? SideResult::Loss : SideResult::Win;
}

// Wins out of trials, with the rate and its interval (null with no trials).
struct Tally {
  int trials = 0;
  int wins = 0;
  int draws = 0;

  // Losses are not counted here; `write` derives them as what is left of the trials.
  void add(SideResult r) {
    ++trials;
    wins += r == SideResult::Win ? 1 : 0;
    draws += r == SideResult::Draw ? 1 : 0;
  }
  // Adds its keys to the caller's object. Draws stay in the divisor: 3 wins and 1 draw in 5 trials
  // give 1 loss and a rate of 0.6.
  void write(nlohmann::json& j) const {
    j["wins"] = wins;
    j["draws"] = draws;
    j["losses"] = trials - wins - draws;
    // Returns early because the rate and `winRateInterval` both divide by the trials.
    if (trials == 0) {
      j["win_rate"] = nullptr;
      j["win_rate_95"] = nullptr;
      return;
    }
    const Interval i = winRateInterval(wins, trials);
    j["win_rate"] = static_cast<double>(wins) / trials;
    j["win_rate_95"] = {i.low, i.high};
  }
};

nlohmann::json perMinute(double amount, double minutes) {
  return minutes > 0.0 ? nlohmann::json(amount / minutes) : nlohmann::json(nullptr);
}

struct ClassTotals {
  Tally tally;
  double minutes = 0.0;
  double kills = 0.0;
  double deaths = 0.0;
  double damage = 0.0;
};

nlohmann::json classesSummary(const std::vector<LabMatch>& matches) {
  // One entry per hero id from the start, so a hero nobody played is still listed, with zero
  // matches and null rates.
  std::vector<ClassTotals> classes(kHeroCount);
  for (const LabMatch& m : matches) {
    for (const LabRecord& r : m.records) {
      // The id is used as an index below, so a record without a valid hero must be dropped first.
      if (!isHeroId(r.heroId)) continue;
      ClassTotals& c = classes[static_cast<std::size_t>(r.heroId)];
      c.tally.add(r.result);
      // The match's length is added once per record: two heroes of one class in a 5-minute match
      // add 10 minutes. The rates are thus per minute of one hero's play.
      c.minutes += m.minutes;
      c.kills += r.kills;
      c.deaths += r.deaths;
      c.damage += r.damage;
    }
  }
  nlohmann::json list = nlohmann::json::array();
  for (int id = 0; id < kHeroCount; ++id) {
    const ClassTotals& c = classes[static_cast<std::size_t>(id)];
    nlohmann::json j{{"hero_id", id}, {"name", heroName(static_cast<HeroId>(id))}, {"matches", c.tally.trials}};
    c.tally.write(j);
    j["minutes"] = c.minutes;
    j["kills_per_minute"] = perMinute(c.kills, c.minutes);
    j["deaths_per_minute"] = perMinute(c.deaths, c.minutes);
    j["damage_per_minute"] = perMinute(c.damage, c.minutes);
    list.push_back(std::move(j));
  }
  return list;
}

nlohmann::json modeSummary(int mode, const std::vector<const LabMatch*>& matches) {
  std::array<Tally, 2> sides;
  std::map<std::string, int> endedBy;
  double minutes = 0.0;
  // Needs at least one match, as does the mean below. `modesSummary` ensures it, since a mode
  // enters its map only along with a match.
  double shortest = matches.front()->minutes;
  double longest = shortest;
  for (const LabMatch* m : matches) {
    // A side's result is the same for all its heroes; the first one speaks for it.
    std::array<bool, 2> seen{};
    for (const LabRecord& r : m->records) {
      if (!isPlayableTeam(r.team) || seen[static_cast<std::size_t>(r.team)]) continue;
      seen[static_cast<std::size_t>(r.team)] = true;
      sides[static_cast<std::size_t>(r.team)].add(r.result);
    }
    // Matches without a reason are left out, so these counts can add up to less than the number of
    // matches.
    if (!m->endedBy.empty()) ++endedBy[m->endedBy];
    minutes += m->minutes;
    shortest = std::min(shortest, m->minutes);
    longest = std::max(longest, m->minutes);
  }
  nlohmann::json j{{"mode", mode}, {"title", modeTitle(static_cast<GameMode>(mode))}, {"matches", matches.size()}};
  j["sides"] = nlohmann::json::array();
  for (int team = 0; team < 2; ++team) {
    nlohmann::json side{{"team", team}, {"matches", sides[static_cast<std::size_t>(team)].trials}};
    sides[static_cast<std::size_t>(team)].write(side);
    j["sides"].push_back(std::move(side));
  }
  j["match_minutes"] = {{"mean", minutes / static_cast<double>(matches.size())}, {"min", shortest}, {"max", longest}};
  j["ended_by"] = endedBy;
  return j;
}

nlohmann::json modesSummary(const std::vector<LabMatch>& matches) {
  // The map puts the modes in ascending order. It holds pointers into `matches`, which stays
  // unchanged while they are in use.
  std::map<int, std::vector<const LabMatch*>> byMode;
  for (const LabMatch& m : matches) byMode[m.mode].push_back(&m);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [mode, played] : byMode) list.push_back(modeSummary(mode, played));
  return list;
}

nlohmann::json perMatch(const std::vector<LabMatch>& matches) {
  nlohmann::json list = nlohmann::json::array();
  for (const LabMatch& m : matches) {
    nlohmann::json j{{"seed", m.seed},
                     {"mode", m.mode},
                     {"minutes", m.minutes},
                     {"wall_seconds", m.wallSeconds},
                     {"team_scores", m.teamScores}};
    // The key is absent, not null, when the match gave no reason.
    if (!m.endedBy.empty()) j["ended_by"] = m.endedBy;
    list.push_back(std::move(j));
  }
  return list;
}

nlohmann::json throughputSummary(const LabThroughput& t) {
  // Zero means not measured, so it becomes null and does not read as a speed.
  auto figure = [](double v) { return v > 0.0 ? nlohmann::json(v) : nlohmann::json(nullptr); };
  return {{"jobs", t.jobs},
          {"one_job_matches_per_second", figure(t.oneJob)},
          {"all_jobs_matches_per_second", figure(t.allJobs)},
          {"ratio", t.oneJob > 0.0 && t.allJobs > 0.0 ? nlohmann::json(t.allJobs / t.oneJob) : nullptr}};
}

}  // namespace

LabMatch labMatchFromReport(const nlohmann::json& report) {
  LabMatch m;
  // `value` falls back to the default only when the key is missing; a value of the wrong type
  // throws, and so does `at` on a missing key.
  m.seed = report.value("seed", std::uint64_t{0});
  m.mode = report.value("mode", 0);
  m.wallSeconds = report.value("wall_seconds", 0.0);
  const nlohmann::json& worlds = report.at("worlds");
  // With no world there is nothing more to read: the match keeps its seed, mode and wall time and
  // has no records.
  if (worlds.empty()) return m;
  const nlohmann::json& w = worlds.front();
  // Both times are in seconds. A battle from 90 to 390 lasts 5 minutes, and an end before the
  // start gives 0, not a negative length.
  m.minutes = std::max(0.0, w.value("ended_at", 0.0) - w.value("battle_started_at", 0.0)) / 60.0;
  // Null while a match has not been decided, or in a mode that does not say.
  if (const auto by = w.find("ended_by"); by != w.end() && by->is_string()) m.endedBy = by->get<std::string>();
  m.teamScores = w.value("team_scores", std::array<int, 2>{});
  const int localTeam = w.value("team", -1);
  const int localPlayer = w.value("player_id", -1);
  const SideResult local = localResult(w.value("result", std::string()));
  for (const nlohmann::json& e : w.at("roster")) {
    LabRecord r;
    r.playerId = e.value("player_id", -1);
    r.bot = e.value("bot", true);
    r.team = e.value("team", -1);
    r.heroId = e.value("hero_id", -1);
    r.kills = e.value("kill", 0);
    r.deaths = e.value("deaths", 0);
    r.damage = e.value("damage", 0.0);
    r.result = resultOf(r.team, localTeam, local);
    // Engaged only for the local player's record. A 0 there means no coins, while an empty value
    // means the record does not carry them.
    if (r.playerId == localPlayer) r.coins = w.value("coins", 0);
    m.records.push_back(r);
  }
  return m;
}

Interval winRateInterval(double wins, int trials) {
  const double n = trials;
  const double p = wins / n;
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2.0 * n)) / (1.0 + z2 / n);
  const double half = kZ95 * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / (1.0 + z2 / n);
  // Clamped because rounding can push a bound slightly past 0 or 1.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Expects finished matches only, as it counts each one it is given. `runLab` adds the options and
// the total wall time to the returned object.
nlohmann::json summarizeLab(const std::vector<LabMatch>& matches, const LabThroughput& throughput) {
  return {{"matches", matches.size()},
          {"classes", classesSummary(matches)},
          {"modes", modesSummary(matches)},
          {"per_match", perMatch(matches)},
          {"throughput", throughputSummary(throughput)}};
}

}  // namespace skirmish
