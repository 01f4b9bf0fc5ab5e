// The backend over HTTP: a load generator in this process against skirmish-backend in
// another, on a store on disk (the build's bench folder). Several client threads, each with
// its own account and connection, send one kind of request for a few seconds; each case
// runs with group commit off and on, and the end prints both rates and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/backend/backend_operator.h"
#include "platform/backend/json_dispatch.h"

// Each benchmark case starts its own server process and signs in one client per load thread, then
// runs the same timed loop over them and records the rate. Setup such as sign-ups and grants
// happens before that loop, so it stays out of the reported time. The server's own commit counters
// are read before and after the load to show how many writes shared a commit. Rates collect in a
// process-wide map keyed by counter name and group-commit setting, which main prints as ratios
// once the benchmarks have run.
extern char** environ;

namespace skirmish {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kProject = "skirmish-newest";
// Load threads per case, and so also connections and accounts in use at once. The server is
// started with twice as many threads, 64 for 32 clients.
constexpr int kClients = 32;
constexpr auto kLoadTime = 3s;  // per case, well inside the 10 s bound

// skirmish-backend on a fresh store in the build's bench folder; killed and removed after.
class ServerUnderLoad {
 public:
  // Returns only once the server has printed a line ending in its port, so callers can connect
  // straight away. Throws when the process cannot be spawned or that line never comes.
  explicit ServerUnderLoad(bool groupCommit) {
    std::string pattern = (std::filesystem::path(SKIRMISH_BENCH_STORE_DIR) / "backend-http-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    const std::vector<std::string> args{SKIRMISH_BACKEND_BIN,
                                        "--store",
                                        store().string(),
                                        "--config",
                                        (std::filesystem::path(SKIRMISH_ASSET_DIR) / "config").string(),
                                        "--port",
                                        "0",
                                        "--threads",
                                        std::to_string(2 * kClients),
                                        "--group-commit",
                                        groupCommit ? "true" : "false",
                                        "--ticket-rate",
                                        "0",
                                        "--signin-rate",
                                        "0",
                                        "--match-grant-interval",
                                        "0",
                                        "--log-level",
                                        "warn"};
    int out[2];
    // Close-on-exec keeps both pipe ends out of the server. The copy that dup2 puts on its
    // standard output does not inherit the flag, so that one stays open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // These pointers go into the strings of args, which must stay alive and unchanged until the
    // spawn. The null entry added below ends the list.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // No PATH search is made, so the binary has to be given as a path. Resetting pid_ on failure
    // skips the read loop below and leads to the throw.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end. Otherwise a server that dies early would cause no
    // hang-up on the pipe, and the loop below would sit out its whole timeout.
    close(out[1]);
    std::string line;
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    // Reads one byte at a time so as to stop exactly at the first newline. The 20 s limit applies
    // to each wait for a byte, not to the whole line; end of file also ends the loop.
    while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1) {
      line += c;
    }
    close(out[0]);
    // The port is whatever follows the last colon, so a line ending in ":4321" gives 4321 even if
    // an earlier part of it holds colons.
    const auto at = line.rfind(':');
    if (pid_ < 0 || at == std::string::npos) throw std::runtime_error("skirmish-backend did not start: " + line);
    port_ = std::stoi(line.substr(at + 1));
  }
  ~ServerUnderLoad() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Waiting reaps the child and makes sure it has exited before its store folder is deleted.
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int port() const { return port_; }
  std::filesystem::path store() const { return dir_ / "backend.sqlite"; }

  // The server's commits and the writes they held so far, from its /metrics.
  std::pair<double, double> commits() const {
    httplib::Client http("127.0.0.1", port_);
    auto res = http.Get("/metrics");
    if (!res) return {0, 0};
    auto value = [&](const std::string& name) {
      // The leading newline and trailing space match the whole name at the start of a line, so
      // neither a comment line nor a longer name sharing the prefix is taken. The number starts
      // after both, hence the 2 added to the name's length. A missing counter reads as 0.
      const auto at = res->body.find("\n" + name + " ");
      return at == std::string::npos ? 0.0 : std::atof(res->body.c_str() + at + name.size() + 2);
    };
    return {value("skirmish_backend_commits_total"), value("skirmish_backend_committed_operations_total")};
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// One client thread's connection and account.
class LoadClient {
 public:
  explicit LoadClient(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
  }

  // The reply's JSON, or nothing for an error.
  std::optional<Json> post(std::string_view operation, const Json& body) {
    httplib::Headers headers;
    if (!ticket_.empty()) headers.emplace("Authorization", "Bearer " + ticket_);
    auto res = http_.Post("/v1/" + std::string(operation), headers, body.dump(), "application/json");
    // No response at all, such as a refused connection, has to be ruled out before the status can
    // be read.
    if (!res || res->status != 200) return std::nullopt;
    return Json::parse(res->body, nullptr, false);
  }
  bool signIn(const std::string& deviceId, bool create) {
    // Clearing the ticket first sends the sign-in without an Authorization header, even when this
    // client already holds another account. A failed sign-in therefore leaves the client without a
    // ticket.
    ticket_.clear();
    auto r = post("SignInWithDeviceId", toJson(SignInWithDeviceIdRequest{kProject, deviceId, create}));
    if (!r) return false;
    ticket_ = (*r)["SessionTicket"].get<std::string>();
    accountId_ = (*r)["AccountId"].get<std::string>();
    deviceId_ = deviceId;
    return true;
  }
  const std::string& accountId() const { return accountId_; }
  const std::string& deviceId() const { return deviceId_; }

 private:
  httplib::Client http_;
  std::string ticket_;
  std::string accountId_;
  std::string deviceId_;
};

// What one load run came to. Requests counts successes only, and the percentiles cover those same
// requests.
struct LoadResult {
  std::int64_t requests = 0;
  std::int64_t failures = 0;
  double seconds = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  double writesPerCommit = 0;
};

// Runs `request(client, n)` (true when it succeeded) on every client thread for kLoadTime;
// the writes per commit are the server's during that time.
template <class Request>
LoadResult runLoad(const ServerUnderLoad& server, std::vector<LoadClient>& clients, Request request) {
  const auto [commitsBefore, writesBefore] = server.commits();
  // One vector per thread, so latencies are stored without a lock; they are merged after the join.
  std::vector<std::vector<double>> latencies(clients.size());
  std::atomic<std::int64_t> failures{0};
  const auto start = Clock::now();
  const auto end = start + kLoadTime;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < clients.size(); ++t) {
    // The index is captured by value because the loop goes on changing it. The request callable is
    // shared by reference, so it must be fit for concurrent calls.
    threads.emplace_back([&, t] {
      // Reserved up front so that growing the vector does not disturb the timing; 200000 entries
      // over 3 s allow about 66,000 requests per second per thread.
      latencies[t].reserve(200000);
      for (std::int64_t n = 0; Clock::now() < end; ++n) {
        const auto before = Clock::now();
        if (!request(clients[t], n)) {
          // A client stops at its first failure, so failures count clients that gave up, at most
          // one each.
          ++failures;
          break;
        }
        latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
      }
    });
  }
  for (auto& th : threads) th.join();
  LoadResult r;
  // Taken after the join, since a request begun just before the end still runs to completion and
  // is counted. The rate thus divides by slightly more than kLoadTime.
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  r.requests = static_cast<std::int64_t>(all.size());
  r.failures = failures;
  const auto [commitsAfter, writesAfter] = server.commits();
  // Both counters are differences over the load, which leaves the sign-ups out: 450 writes in 100
  // commits give 4.5. Without any commit the value stays 0.
  if (commitsAfter > commitsBefore) r.writesPerCommit = (writesAfter - writesBefore) / (commitsAfter - commitsBefore);
  if (!all.empty()) {
    r.p50Ms = all[all.size() / 2];
    // With 1000 samples this picks index 990 of the sorted list; the minimum keeps the index
    // inside the list.
    r.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  return r;
}

// Rates by case and group commit (0 off, 1 on), for the summary.
std::map<std::string, std::map<int, double>>& rates() {
  static std::map<std::string, std::map<int, double>> all;
  return all;
}

void report(benchmark::State& state, const std::string& counter, const LoadResult& r) {
  // The cases use manual time, so this is the duration the library reports, not the server start
  // and account setup around it.
  state.SetIterationTime(r.seconds);
  state.counters["writes_per_commit"] = r.writesPerCommit;
  const double rate = static_cast<double>(r.requests) / r.seconds;
  state.counters[counter] = rate;
  state.counters["p50_ms"] = r.p50Ms;
  state.counters["p99_ms"] = r.p99Ms;
  if (r.failures > 0) state.SkipWithError((std::to_string(r.failures) + " requests failed").c_str());
  rates()[counter][static_cast<int>(state.range(0))] = rate;
}

std::vector<LoadClient> signedUpClients(int port, const std::string& prefix) {
  std::vector<LoadClient> clients;
  for (int t = 0; t < kClients; ++t) {
    clients.emplace_back(port);
    if (!clients.back().signIn(prefix + std::to_string(t), true)) throw std::runtime_error("sign-up failed");
  }
  return clients;
}

void BM_HttpSignIns(benchmark::State& state) {
  for (auto _ : state) {
    ServerUnderLoad server(state.range(0) != 0);
    auto clients = signedUpClients(server.port(), "signer-");
    const LoadResult r =
        runLoad(server, clients, [](LoadClient& c, std::int64_t) { return c.signIn(c.deviceId(), false); });
    report(state, "signins_per_second", r);
  }
}

void BM_HttpGrants(benchmark::State& state) {
  for (auto _ : state) {
    ServerUnderLoad server(state.range(0) != 0);
    auto clients = signedUpClients(server.port(), "earner-");
    const LoadResult r = runLoad(server, clients, [](LoadClient& c, std::int64_t n) {
      // The last field differs for each grant of an account: m0, m1 and so on. Clients repeat each
      // other's values, but each on its own account.
      return c
          .post("AddCurrency",
                toJson(AddCurrencyRequest{std::string(kCoins), 100, GrantReason::Match, "m" + std::to_string(n)}))
          .has_value();
    });
    report(state, "grants_per_second", r);
  }
}

// Each account buys every coin item once, then the thread signs in to its next account (one
// sign-in per account's purchases counts as a request too); the accounts are made and paid
// (by an operator grant) before the clock starts.
void BM_HttpPurchases(benchmark::State& state) {
  constexpr int kAccountsPerClient = 40;
  for (auto _ : state) {
    ServerUnderLoad server(state.range(0) != 0);
    std::vector<std::pair<std::string, std::int64_t>> items;
    std::vector<std::string> accounts;
    {
      std::vector<LoadClient> makers = signedUpClients(server.port(), "buyer-0-");
      for (int a = 1; a < kAccountsPerClient; ++a) {
        for (int t = 0; t < kClients; ++t) {
          if (!makers[t].signIn("buyer-" + std::to_string(a) + "-" + std::to_string(t), true)) {
            throw std::runtime_error("sign-up failed");
          }
          accounts.push_back(makers[t].accountId());
        }
      }
    }
    // Opens the running server's database file directly from this process, so the catalogue is
    // read and the grants are made without going through HTTP.
    auto store = BackendStore::open({server.store(), false, {}});
    if (!store) throw std::runtime_error(store.error());
    const SystemBackendClock clock;
    BackendOperator op(*store.value(), clock);
    {
      // The inner block ends the read transaction before the grants below start writing.
      StoreTransaction tx(*store.value(), StoreTransaction::Kind::Read);
      for (const auto& item : store.value()->catalogue(kProject)) {
        if (auto co = item.price(kCoins)) items.emplace_back(item.itemId, *co);
      }
    }
    // Signs in again to the first account of each client, made above under the same names. Their
    // ids are added here because the loop above collected only those from account 1 on.
    std::vector<LoadClient> clients = signedUpClients(server.port(), "buyer-0-");
    for (const auto& c : clients) accounts.push_back(c.accountId());
    for (const auto& a : accounts)
      (void)op.grant(
          kProject,
          {.accountId = a, .currency = kCoins, .amount = 1000000, .reason = "benchmark", .operatorName = "bench"});
    std::vector<int> accountOf(kClients, 0);
    const LoadResult r = runLoad(server, clients, [&](LoadClient& c, std::int64_t n) {
      // The thread's index is recovered from the client's position in the vector, which must not
      // grow or move during the load. Each thread then touches only its own entry of accountOf.
      const std::size_t t = static_cast<std::size_t>(&c - clients.data());
      const std::size_t i = static_cast<std::size_t>(n) % items.size();
      // With 3 items, requests 0 to 2 buy on account 0, and request 3 wraps to item 0 and moves on
      // to account 1. Request 0 is excluded because the client is already signed in.
      if (n > 0 && i == 0) {
        if (++accountOf[t] == kAccountsPerClient) return true;  // out of accounts: idle
        c.signIn("buyer-" + std::to_string(accountOf[t]) + "-" + std::to_string(t), false);
      }
      if (accountOf[t] >= kAccountsPerClient) return true;
      return c.post("PurchaseItem", toJson(PurchaseItemRequest{items[i].first, items[i].second, std::string(kCoins)}))
          .has_value();
    });
    report(state, "purchases_per_second", r);
  }
}

// The argument is the group-commit switch, read back through state.range(0). One iteration means
// one fresh server and one load run per setting.
BENCHMARK(BM_HttpSignIns)
    ->ArgName("group_commit")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpPurchases)
    ->ArgName("group_commit")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpGrants)
    ->ArgName("group_commit")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skirmish

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The figures side by side; standard error, so --benchmark_format=json stays parseable.
  for (const auto& [counter, byMode] : skirmish::rates()) {
    // A benchmark filter may have run only one of the two settings, and a zero rate cannot be
    // divided by; such counters are left out.
    if (byMode.count(0) == 0 || byMode.count(1) == 0 || byMode.at(0) <= 0) continue;
    std::fprintf(stderr, "%s: group commit off %.0f, on %.0f, ratio %.2f\n", counter.c_str(), byMode.at(0),
                 byMode.at(1), byMode.at(1) / byMode.at(0));
  }
  return 0;
}
