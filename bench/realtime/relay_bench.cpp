// Relay deliveries through the in-process hub: rooms of 10 clients, each sending one
// small message per frame at 60 frames per second (a hero's walking-animation message),
// encoded, relayed by the room service and decoded by every receiver as the wire would
// carry them. The second case holds 1,000 such rooms: the figure should not fall with
// the number of rooms. Heap allocations are counted per delivery once the rooms are warm:
// the relay path allocates nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/allocation_counter.h"
#include "platform/realtime/codec.h"
#include "platform/realtime/hub.h"

namespace skirmish {
namespace {

constexpr int kPlayersPerRoom = 10;
constexpr double kFrame = 1.0 / 60.0;

class RelayLoad {
 public:
  explicit RelayLoad(int rooms) : hub_(quietHub()) {
    for (int r = 0; r < rooms; ++r) {
      for (int p = 0; p < kPlayersPerRoom; ++p) {
        clients_.push_back(hub_.makeTransport());
        ClientTransport& t = *clients_.back();
        (void)t.open("eu");
        request_.type = RequestType::Connect;
        send(t);
        request_.roomName = roomName_ = "room" + std::to_string(r);
        request_.type = p == 0 ? RequestType::CreateRoom : RequestType::JoinRoom;
        request_.maxPlayers = kPlayersPerRoom;
        send(t);
      }
      hub_.advance(kFrame);
      drain();
    }
    request_.type = RequestType::Rpc;
    request_.name = "RPC_MomentAnimator";
    request_.target = MessageTarget::Others;
    request_.scene = -1;
  }

  // One frame: every client sends, the hub relays, every client reads what arrived.
  std::int64_t frame() {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      request_.viewId = static_cast<int>(i % kPlayersPerRoom + 1) * kViewIdsPerActor + 1;
      request_.args = {0.5f, static_cast<float>(i % 7) * 0.1f};
      send(*clients_[i]);
    }
    hub_.advance(kFrame);
    return drain();
  }

 private:
  static HubOptions quietHub() {
    HubOptions o;
    o.log = std::make_shared<spdlog::logger>("bench");  // no sinks: refusals stay silent
    return o;
  }
  void send(ClientTransport& t) {
    if (encodeRequest(request_, bytes_)) t.send(bytes_);
  }
  std::int64_t drain() {
    std::int64_t n = 0;
    for (auto& c : clients_) {
      c->poll([&](std::span<const std::uint8_t> packet) {
        if (decodeEvent(packet, event_) && event_.type == EventType::Rpc) ++n;
      });
    }
    return n;
  }

  Hub hub_;
  std::vector<std::unique_ptr<ClientTransport>> clients_;
  Request request_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
  std::string roomName_;
};

void BM_RelayDeliveries(benchmark::State& state) {
  RelayLoad load(static_cast<int>(state.range(0)));
  for (int warm = 0; warm < 3; ++warm) load.frame();  // buffers grow to their steady size
  std::int64_t deliveries = 0;
  const long before = bench::allocations();
  for (auto _ : state) deliveries += load.frame();
  const long allocations = bench::allocations() - before;
  state.counters["deliveries_per_second"] =
      benchmark::Counter(static_cast<double>(deliveries), benchmark::Counter::kIsRate);
  state.counters["allocs_per_delivery"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(deliveries, 1));
  state.counters["rooms"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_RelayDeliveries)->ArgName("rooms")->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skirmish
