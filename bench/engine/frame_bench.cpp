// The cost of one frame of a busy world: 1,000 objects with an every-frame component and
// 1,000 live routines, half waiting a frame, half waiting seconds.
#include <benchmark/benchmark.h>

#include "bench/common/allocation_counter.h"
#include "platform/engine.h"

namespace skirmish {
namespace {

class Spinner : public Component {
 public:
  float angle = 0.0f;
  void update() override {
    angle += 90.0f * world().time().deltaTime;
    transform().setLocalRotation(angleAxis(angle, kUp));
  }
  Routine everyFrame() {
    for (;;) co_await NextFrame();
  }
  Routine everySecond() {
    for (;;) co_await Seconds(1.0f);
  }
};

void BM_Frame(benchmark::State& state) {
  World world;
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = world.createObject("o" + std::to_string(i));
    auto& s = o.addComponent<Spinner>();
    s.startRoutine(i % 2 == 0 ? s.everyFrame() : s.everySecond());
  }
  world.step();
  const long before = bench::allocations();
  for (auto _ : state) world.step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
  // Iterations per microsecond, inverted: microseconds per frame.
  state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace skirmish
