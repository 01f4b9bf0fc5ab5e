/*
 * Plays a batch of matches through `runSim` on worker threads, measures the throughput and writes
 * the results to a folder. The command's callback hands its options to `runLab`, which refuses bad
 * ones, makes the folder, and lets `playAll` drive a `LabRunner`. Workers claim match indexes from
 * one counter and fill one `Outcome` slot each, while the calling thread draws the progress. Once
 * the workers are joined, the slots are read in seed order into the table, the reports and the
 * summary. A process-wide flag set by SIGINT keeps workers from claiming more matches, and what
 * finished is still written.
 */
#include "apps/skirmish/lab_command.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "apps/skirmish/lab_summary.h"
#include "apps/skirmish/sim_command.h"
#include "common/types.h"

namespace skirmish {

namespace {

using Clock = std::chrono::steady_clock;

// The shell convention for a process ended by a signal: 128 plus SIGINT's number, 2.
constexpr int kInterruptedStatus = 130;
// The share of the matches played on one thread first, for the one-job throughput.
constexpr int kOneJobShare = 20;

// Global because a signal handler takes no context pointer. The workers, `playAll` and `runLab`
// poll it.
std::atomic<bool> g_interrupted{false};

// Does nothing but store the flag, because little else is allowed inside a signal handler.
extern "C" void onInterrupt(int /*signal*/) { g_interrupted.store(true); }

// While a lab runs, SIGINT lets the matches in play finish and starts no more; a second
// SIGINT ends the process as usual.
class InterruptGuard {
 public:
  InterruptGuard() {
    // Cleared before the handler goes in, so a signal that arrives right after `sigaction` is not
    // wiped out, and an earlier lab's interruption does not stop this one.
    g_interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESETHAND puts the default action back once the handler has been entered, which is what
    // lets a second SIGINT end the process.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
  // A copy would put the previous handler back a second time, possibly while another guard is
  // active.
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

// Returns the reason the options are refused, or an empty string when they are accepted. Mode,
// clients and match time go through `simRefusal`, so the lab accepts the same values as `sim`. The
// count must be checked before a `LabRunner` exists, since it sizes the outcomes vector.
std::string refusal(const LabOptions& o) {
  if (o.matches < 1) return "--matches must be at least 1";
  if (o.jobs < 1) return "--jobs must be at least 1";
  if (o.out.empty()) return "--out needs a folder";
  SimOptions sim;
  sim.mode = o.mode;
  sim.clients = o.clients;
  sim.matchTime = o.matchTime;
  return simRefusal(sim);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What became of one match. `finished` implies `played`; a match that was played but did not
// finish has its reason in `problem`.
struct Outcome {
  bool played = false;  // false for a match an interruption kept from starting
  bool finished = false;
  nlohmann::json report;
  std::string problem;
};

// Plays the matches on threads; each world is its own, so nothing but the next index and
// the count done is shared.
class LabRunner {
 public:
  // The outcomes get their full size here and the vector does not grow later, so threads can write
  // different elements without a lock. The options and the stream are held by reference and must
  // outlive the runner.
  LabRunner(const LabOptions& o, std::ostream& err) : options_(o), err_(err), outcomes_(o.matches) {}

  // Plays matches [first, last) on up to `threads` threads; returns the wall seconds.
  double play(int first, int last, int threads) {
    // These three are set before any worker starts, and starting a thread makes them visible to
    // it. `play` must therefore not be called again until the previous call has returned.
    next_.store(first);
    last_ = last;
    idle_ = 0;
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    // No more threads than matches: a range of 3 with 8 threads starts 3.
    for (int t = 0; t < std::min(threads, last - first); ++t) workers.emplace_back([this] { work(); });
    // The calling thread draws the progress meanwhile, and returns only when each worker has
    // counted itself idle, so the joins that follow are short.
    showProgressUntil(static_cast<int>(workers.size()));
    for (std::thread& w : workers) w.join();
    return secondsSince(start);
  }

  void startClock() { started_ = Clock::now(); }
  const std::vector<Outcome>& outcomes() const { return outcomes_; }
  int done() const { return done_.load(); }

 private:
  void work() {
    // `fetch_add` gives each index to one worker. A worker that draws an index past the end, or
    // sees the interruption, stops; a slot skipped that way keeps `played` false. The flag is read
    // only between matches, so a match in play runs to its end.
    for (int i = next_.fetch_add(1); i < last_ && !g_interrupted.load(); i = next_.fetch_add(1)) {
      outcomes_[static_cast<std::size_t>(i)] = playMatch(i);
      {
        // The count changes under the mutex that the progress loop holds while it checks and
        // draws.
        std::lock_guard lock(mutex_);
        ++done_;
      }
      changed_.notify_one();
    }
    {
      // Counted under the lock so the progress loop cannot miss the last worker between testing
      // `idle_` and going to sleep.
      std::lock_guard lock(mutex_);
      ++idle_;
    }
    changed_.notify_one();
  }

  Outcome playMatch(int i) const {
    SimOptions sim;
    sim.mode = options_.mode;
    sim.clients = options_.clients;
    // Match i gets the first seed plus i: with seed 1, index 4 plays seed 5. The result does not
    // depend on which thread takes it.
    sim.seed = options_.seed + static_cast<std::uint64_t>(i);
    sim.matchTime = options_.matchTime;
    sim.json = true;
    sim.backend = options_.backend;
    // Each match writes into its own streams, so reports from parallel matches do not mix and each
    // can be parsed alone.
    std::ostringstream out;
    std::ostringstream err;
    Outcome o{.played = true};
    // An exception that left a thread's function would end the whole process, so a throwing match
    // or an unparsable report becomes a failed outcome.
    try {
      const int status = runSim(sim, out, err);
      o.finished = status == 0;
      if (!out.str().empty()) o.report = nlohmann::json::parse(out.str());
      o.problem = err.str();
      while (!o.problem.empty() && o.problem.back() == '\n') o.problem.pop_back();
    } catch (const std::exception& e) {
      o.finished = false;
      o.problem = e.what();
    }
    return o;
  }

  // Redraws the progress line until `workers` threads are idle.
  void showProgressUntil(int workers) {
    std::unique_lock lock(mutex_);
    while (idle_ < workers) {
      // Wakes for a finished match, or after a second at the latest so the elapsed time and the
      // estimate stay fresh. Waiting releases the mutex; drawing holds it.
      changed_.wait_for(lock, std::chrono::seconds(1));
      drawProgress();
    }
  }

  void drawProgress() const {
    const int done = done_.load();
    const double elapsed = secondsSince(started_);
    // Averaged from `startClock` on, across both of `playAll`'s passes. With 20 of 100 matches
    // done in 10 s it shows 2.00 a second and 40 s left.
    const double rate = elapsed > 0.0 ? done / elapsed : 0.0;
    err_ << "\rskirmish lab: " << done << "/" << options_.matches << " matches, " << std::fixed << std::setprecision(2)
         << rate << " a second";
    if (rate > 0.0) err_ << ", " << std::setprecision(0) << (options_.matches - done) / rate << " s left";
    // The trailing spaces cover the end of a longer line drawn before, since the carriage return
    // does not erase it.
    err_ << "   " << std::defaultfloat << std::flush;
  }

  const LabOptions& options_;
  std::ostream& err_;
  std::vector<Outcome> outcomes_;
  std::atomic<int> next_{0};
  int last_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> done_{0};
  int idle_ = 0;
  Clock::time_point started_ = Clock::now();
};

const char* resultName(SideResult r) {
  switch (r) {
    case SideResult::Win:
      return "win";
    case SideResult::Loss:
      return "loss";
    case SideResult::Draw:
      break;
  }
  return "draw";
}

// One row per hero per match, in the order of `matches`. The hero name is empty for an id outside
// the known heroes, and the coins cell is empty when the record has none.
void writeCsv(std::ostream& csv, const std::vector<LabMatch>& matches) {
  csv << "seed,mode,player_id,bot,team,hero_id,hero,kills,deaths,damage,result,coins,minutes\n";
  for (const LabMatch& m : matches) {
    for (const LabRecord& r : m.records) {
      csv << m.seed << ',' << m.mode << ',' << r.playerId << ',' << (r.bot ? 1 : 0) << ',' << r.team << ',' << r.heroId
          << ',' << (isHeroId(r.heroId) ? heroName(static_cast<HeroId>(r.heroId)) : "") << ',' << r.kills << ','
          << r.deaths << ',' << r.damage << ',' << resultName(r.result) << ',';
      if (r.coins) csv << *r.coins;
      csv << ',' << m.minutes << '\n';
    }
  }
}

bool writeFile(const std::filesystem::path& path, const std::string& text, std::ostream& err) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
  // Closed before the test, because buffered text may fail to reach the disk only when it is
  // flushed.
  file.close();
  if (!file) err << "skirmish lab: cannot write " << path.string() << "\n";
  return static_cast<bool>(file);
}

// The one-job and all-jobs throughput: a first share of the matches is played alone.
LabThroughput playAll(LabRunner& runner, const LabOptions& o) {
  LabThroughput t{.jobs = std::min(o.jobs, o.matches)};
  runner.startClock();
  // One pass serves for both figures when there is nothing to compare.
  if (o.jobs == 1 || o.matches == 1) {
    const double wall = runner.play(0, o.matches, 1);
    t.oneJob = t.allJobs = runner.done() / wall;
    return t;
  }
  // A twentieth, but at least one match and at least one left for the second pass: 100 matches
  // give 5 alone and 95 together, 10 give 1 and 9.
  const int alone = std::clamp(o.matches / kOneJobShare, 1, o.matches - 1);
  const double wallAlone = runner.play(0, alone, 1);
  t.oneJob = runner.done() / wallAlone;
  // `allJobs` stays 0 here, which the summary shows as null.
  if (g_interrupted.load()) return t;
  const double wall = runner.play(alone, o.matches, o.jobs);
  // The second pass has fewer matches to share out: 8 matches on 16 jobs leave 7, so 7 threads run
  // and 7 is reported.
  t.jobs = std::min(o.jobs, o.matches - alone);
  // The lone matches are subtracted because `done` counts both passes.
  t.allJobs = (runner.done() - alone) / wall;
  return t;
}

}  // namespace

int runLab(const LabOptions& o, std::ostream& out, std::ostream& err) {
  if (const std::string why = refusal(o); !why.empty()) {
    err << "skirmish lab: " << why << "\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    err << "skirmish lab: cannot make " << o.out.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // Installed before the first match and kept until the return, so a SIGINT while the files are
  // written does not cut them short.
  const InterruptGuard guard;
  LabRunner runner(o, err);
  const Clock::time_point start = Clock::now();
  const LabThroughput throughput = playAll(runner, o);
  const double wall = secondsSince(start);
  err << "\n";

  std::vector<LabMatch> matches;
  std::string reports;
  int failed = 0;
  // Slots are in index order, so the table and the reports come out by seed whatever order the
  // matches ended in. A slot that was not played is passed over without counting as a failure.
  for (std::size_t i = 0; i < runner.outcomes().size(); ++i) {
    const Outcome& m = runner.outcomes()[i];
    if (m.finished) {
      matches.push_back(labMatchFromReport(m.report));
      reports += m.report.dump() + "\n";
    } else if (m.played) {
      ++failed;
      err << "skirmish lab: the match of seed " << o.seed + i << " did not finish: " << m.problem << "\n";
    }
  }
  nlohmann::json summary = summarizeLab(matches, throughput);
  summary["options"] = {{"mode", o.mode}, {"clients", o.clients}, {"seed", o.seed}, {"matches", o.matches}};
  if (o.matchTime) summary["options"]["match_time"] = *o.matchTime;
  summary["wall_seconds"] = wall;
  std::ostringstream csv;
  writeCsv(csv, matches);
  // The files are written in this order, and a failure skips those after it.
  const bool written = writeFile(o.out / "matches.csv", csv.str(), err) &&
                       writeFile(o.out / "reports.jsonl", reports, err) &&
                       writeFile(o.out / "summary.json", summary.dump(2) + "\n", err);
  if (o.json) {
    out << summary.dump() << "\n";
  } else {
    out << matches.size() << " matches in " << wall << " s: " << throughput.allJobs << " matches a second on "
        << throughput.jobs << " jobs, " << throughput.oneJob << " on one";
    if (throughput.oneJob > 0.0 && throughput.allJobs > 0.0)
      out << " (x" << throughput.allJobs / throughput.oneJob << ")";
    out << "\n";
  }
  // Comes after the files and the printed result, and its status takes precedence over that of a
  // failed match or file.
  if (g_interrupted.load()) {
    err << "skirmish lab: interrupted; " << matches.size() << " of " << o.matches << " matches finished, written to "
        << o.out.string() << "\n";
    return kInterruptedStatus;
  }
  return !written || failed > 0 ? 1 : 0;
}

void addLabCommand(CLI::App& root, int& exitCode, const BackendChoice& backend) {
  // Shared with the callback, which runs during parsing, after this function has returned.
  auto options = std::make_shared<LabOptions>();
  // `hardware_concurrency` may return 0 when the count is unknown, and 0 jobs would be refused.
  options->jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto matchTime = std::make_shared<int>(0);
  CLI::App* lab = root.add_subcommand("lab", "play many headless matches side by side and summarise the balance");
  lab->add_option("--mode", options->mode, "game mode 0..4")->capture_default_str();
  lab->add_option("--matches", options->matches, "matches to play, of seeds SEED, SEED+1, ...")->capture_default_str();
  lab->add_option("--clients", options->clients, "clients per match, as sim's --clients")->capture_default_str();
  lab->add_option("--seed", options->seed, "seed of the first match")->capture_default_str();
  lab->add_option("--jobs", options->jobs, "matches played at once (default: every core)")->capture_default_str();
  auto* mt = lab->add_option("--match-time", *matchTime, "match length in seconds (default: the configuration's)");
  lab->add_option("--out", options->out, "folder for matches.csv, reports.jsonl and summary.json")
      ->capture_default_str();
  lab->add_flag("--json", options->json, "print the summary as one JSON object");
  lab->callback([options, matchTime, mt, &exitCode, &backend] {
    // Copied only when the option was given, so an absent option stays distinct from an explicit
    // 0.
    if (mt->count() > 0) options->matchTime = *matchTime;
    // Copied at this point because the backend options are filled in by the parse, after the
    // command was registered.
    options->backend = backend;
    exitCode = runLab(*options, std::cout, std::cerr);
  });
}

}  // namespace skirmish
