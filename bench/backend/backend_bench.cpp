// Sign-ups, sign-ins and purchases per second on the SQLite service core: one thread, the
// store on disk (the build's bench folder), every write committed to disk. Rates are per wall
// second, since waiting for the disk is the cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/backend/backend_core.h"
#include "platform/backend/backend_operator.h"

namespace skirmish {
namespace {

const std::string kProject = "skirmish-newest";

// A fresh store in the build's bench folder (on disk, not a memory file system), removed
// afterwards.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::path(SKIRMISH_BENCH_STORE_DIR) / "backend-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    auto opened = BackendCore::open(
        {dir_ / "backend.sqlite", true, std::filesystem::path(SKIRMISH_ASSET_DIR) / "config"}, clock_);
    if (!opened) throw std::runtime_error(opened.error());
    core_ = std::move(opened).value();
  }
  ~BenchStore() {
    core_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BackendCore& core() { return *core_; }
  const BackendClock& clock() const { return *clock_; }

  SignInReply signUp(const std::string& deviceId) {
    auto r = core_->call("", SignInWithDeviceIdRequest{kProject, deviceId, true});
    if (!r) throw std::runtime_error(r.error().report());
    return r.value();
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<BackendClock> clock_ = std::make_shared<SystemBackendClock>();
  std::unique_ptr<BackendCore> core_;
};

void BM_SignUps(benchmark::State& state) {
  BenchStore store;
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.signUp("device-" + std::to_string(n++)));
  state.counters["signups_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignUps)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SignIns(benchmark::State& state) {
  BenchStore store;
  constexpr int kAccounts = 1000;
  for (int i = 0; i < kAccounts; ++i) store.signUp("device-" + std::to_string(i));
  std::int64_t n = 0;
  for (auto _ : state) {
    auto r =
        store.core().call("", SignInWithDeviceIdRequest{kProject, "device-" + std::to_string(n++ % kAccounts), false});
    if (!r) state.SkipWithError(r.error().report().c_str());
  }
  state.counters["signins_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignIns)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Each account buys every coin item of the catalogue once, then the next account takes over.
void BM_Purchases(benchmark::State& state) {
  BenchStore store;
  std::vector<std::pair<std::string, std::int64_t>> items;
  for (const auto& item : store.core().store().catalogue(kProject)) {
    if (auto co = item.price(kCoins)) items.emplace_back(item.itemId, *co);
  }
  BackendOperator op(store.core().store(), store.clock());
  std::string ticket;
  std::size_t next = items.size();
  int accounts = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    if (next == items.size()) {
      state.PauseTiming();
      const SignInReply s = store.signUp("buyer-" + std::to_string(accounts++));
      (void)op.grant(kProject, {.accountId = s.accountId,
                                .currency = kCoins,
                                .amount = 1000000,
                                .reason = "benchmark",
                                .operatorName = "bench"});
      ticket = s.sessionTicket;
      next = 0;
      state.ResumeTiming();
    }
    const auto& [item, price] = items[next++];
    auto r = store.core().call(ticket, PurchaseItemRequest{item, price, std::string(kCoins)});
    if (!r) state.SkipWithError(r.error().report().c_str());
    ++n;
  }
  state.counters["purchases_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Purchases)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace skirmish
