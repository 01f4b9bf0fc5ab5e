// Whole offline matches played by `skirmish lab`, one at a time and on every core: matches
// per wall second (one-minute mode-0 matches, twice as many as jobs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "apps/skirmish/lab_command.h"

namespace skirmish {
namespace {

void BM_LabThroughput(benchmark::State& state) {
  LabOptions options;
  options.jobs = static_cast<int>(state.range(0));
  options.matches = 2 * options.jobs;
  options.matchTime = 60;
  options.out = std::filesystem::temp_directory_path() / ("skirmish-lab-bench-" + std::to_string(options.jobs));
  double perSecond = 0.0;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    if (runLab(options, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    std::ifstream file(options.out / "summary.json");
    perSecond = nlohmann::json::parse(file)["throughput"]["all_jobs_matches_per_second"].get<double>();
  }
  std::filesystem::remove_all(options.out);
  state.counters["matches_per_second"] = perSecond;
}
BENCHMARK(BM_LabThroughput)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace skirmish
