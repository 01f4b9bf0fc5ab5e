#pragma once
// `skirmish lab`: many headless matches of `sim`, side by side on threads, written out as
// a table of heroes, the reports and a balance summary.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "apps/skirmish/client_backend.h"

namespace CLI {
class App;
}

namespace skirmish {

struct LabOptions {
  int mode = 0;
  int matches = 100;
  int clients = 1;
  std::uint64_t seed = 1;  // match i plays `sim --seed seed+i`
  int jobs = 1;            // matches played at once, each on its own thread
  std::optional<int> matchTime;
  std::filesystem::path out = "lab";
  bool json = false;
  BackendChoice backend;
};

// Writes into `out`: matches.csv (a row per hero per match), reports.jsonl (each match's
// `sim --json` report, by seed) and summary.json. SIGINT stops it after the matches in
// play: what finished is written and the status is 130. 1 when a match or a file failed,
// 2 for options refused.
int runLab(const LabOptions& options, std::ostream& out, std::ostream& err);
void addLabCommand(CLI::App& root, int& exitCode, const BackendChoice& backend);

}  // namespace skirmish
