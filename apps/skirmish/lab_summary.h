#pragma once
// The balance figures of many headless matches: each match read from its `sim` report, and
// the summary by hero class, by mode and by match that `skirmish lab` writes.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace skirmish {

enum class SideResult { Win, Loss, Draw };

// One hero of one match.
struct LabRecord {
  int playerId = -1;
  bool bot = true;
  int team = -1;
  int heroId = -1;
  int kills = 0;
  int deaths = 0;
  double damage = 0.0;
  SideResult result = SideResult::Draw;  // of the hero's side
  std::optional<int> coins;              // the local human's only
};

struct LabMatch {
  std::uint64_t seed = 0;
  int mode = 0;
  double minutes = 0.0;  // of battle: from its start to the end
  double wallSeconds = 0.0;
  std::string endedBy;  // empty while the mode does not report it
  std::array<int, 2> teamScores{};
  std::vector<LabRecord> records;
};

// A match from the report `sim --json` prints for it (its first world). Sides other than
// the two teams are draws.
LabMatch labMatchFromReport(const nlohmann::json& report);

struct Interval {
  double low = 0.0;
  double high = 0.0;
};
// The Wilson score interval at 95 % of `wins` out of `trials` (> 0).
Interval winRateInterval(double wins, int trials);

struct LabThroughput {
  int jobs = 1;
  double oneJob = 0.0;   // matches per wall second on one thread; 0: not measured
  double allJobs = 0.0;  // on `jobs` threads
};

// {"matches", "classes": [nine, by hero id], "modes": [those played], "per_match": [...],
//  "throughput": {...}}. A figure with nothing to stand on is null.
nlohmann::json summarizeLab(const std::vector<LabMatch>& matches, const LabThroughput& throughput);

}  // namespace skirmish
