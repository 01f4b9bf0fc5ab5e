/*
 * Runs the lab command into a temporary folder and reads back what it wrote. Each line of its
 * reports must equal the output of a single sim with the same seed and match time, which shows
 * that playing on several threads changes no result. Bad options must be refused with code 2
 * before anything is written.
 */
#include "apps/skirmish/lab_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "apps/skirmish/sim_command.h"

namespace skirmish {
namespace {

class LabCommand : public ::testing::Test {
 protected:
  // Also works for the refusal test, where the folder never exists: remove_all on a missing path
  // removes nothing and does not throw.
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The random suffix keeps tests running at the same time out of each other's folders.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("skirmish-lab-" + std::to_string(std::random_device{}()));
};

// A file that cannot be opened gives an empty list, so the size checks of the callers catch it.
std::vector<std::string> lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// Wall time is the only figure of a report that the machine decides.
nlohmann::json withoutWallTime(nlohmann::json report) {
  report.erase("wall_seconds");
  return report;
}

TEST_F(LabCommand, EachMatchOnThreadsIsTheSimOfItsSeed) {
  LabOptions o;
  o.matches = 3;
  o.seed = 40;
  o.jobs = 3;
  o.matchTime = 5;
  o.out = folder;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runLab(o, out, err), 0) << err.str();

  const std::vector<std::string> reports = lines(folder / "reports.jsonl");
  ASSERT_EQ(reports.size(), 3u);
  // The reports must stand in seed order, 40, 41 and 42, whichever thread finishes first.
  for (int i = 0; i < 3; ++i) {
    SimOptions sim;
    sim.seed = o.seed + static_cast<std::uint64_t>(i);
    sim.matchTime = o.matchTime;
    sim.json = true;
    std::ostringstream simOut;
    std::ostringstream simErr;
    ASSERT_EQ(runSim(sim, simOut, simErr), 0) << simErr.str();
    EXPECT_EQ(withoutWallTime(nlohmann::json::parse(reports[static_cast<std::size_t>(i)])),
              withoutWallTime(nlohmann::json::parse(simOut.str())))
        << "seed " << sim.seed;
  }

  const std::vector<std::string> csv = lines(folder / "matches.csv");
  // One header line and ten players for each of three matches make 31 lines.
  ASSERT_EQ(csv.size(), 1u + 3u * 10u);
  EXPECT_EQ(csv[1].substr(0, 5), "40,0,");
  std::ifstream summaryFile(folder / "summary.json");
  const nlohmann::json summary = nlohmann::json::parse(summaryFile);
  EXPECT_EQ(summary["matches"], 3);
  EXPECT_EQ(summary["classes"].size(), 9u);
  EXPECT_GT(summary["throughput"]["one_job_matches_per_second"].get<double>(), 0.0);
  EXPECT_GT(summary["throughput"]["all_jobs_matches_per_second"].get<double>(), 0.0);
  EXPECT_NE(out.str().find("matches a second on 2 jobs"), std::string::npos) << out.str();
}

TEST_F(LabCommand, RefusesWhatItCannotPlay) {
  struct Case {
    int matches;
    int jobs;
    int mode;
    const char* says;
  };
  for (const Case c : {Case{0, 1, 0, "--matches"}, Case{1, 0, 0, "--jobs"}, Case{1, 1, 7, "--mode"}}) {
    LabOptions o;
    o.matches = c.matches;
    o.jobs = c.jobs;
    o.mode = c.mode;
    o.out = folder;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runLab(o, out, err), 2) << c.says;
    EXPECT_NE(err.str().find(std::string("skirmish lab: ") + c.says), std::string::npos) << err.str();
    // Holds for each case in turn, since no case removes the folder before the next one runs.
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
}

}  // namespace
}  // namespace skirmish
