// Relay deliveries over real sockets: `skirmish-rooms` in its own process on loopback, and
// this process as the load generator, speaking the room protocol over EnetClientTransport
// with a hundred links on each ENet host. Rooms of 10 clients each send one
// RPC_MomentAnimator per client at 60 Hz (the send time rides in the message, read back on
// this process's one clock) for 10 s. Offered load: rooms x 10 x 9 deliveries x 60 a second.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/realtime/codec.h"
#include "platform/realtime/enet_transport.h"

extern char** environ;

namespace skirmish {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPlayersPerRoom = 10;
constexpr std::size_t kLinksPerHost = 100;
constexpr double kSendHz = 60.0;
constexpr double kMeasureSeconds = 10.0;

// A UDP port free right now (the server takes it a moment later).
int freePort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
  socklen_t size = sizeof at;
  getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
  close(s);
  return ntohs(at.sin_port);
}

class ServerProcess {
 public:
  ServerProcess(int port, int peers) {
    std::vector<std::string> args{SKIRMISH_ROOMS_BIN,
                                  "--port",
                                  std::to_string(port),
                                  "--peers",
                                  std::to_string(peers),
                                  "--peers-per-address",
                                  std::to_string(peers),
                                  "--log-level",
                                  "warn"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class NetworkLoad {
 public:
  NetworkLoad(int rooms, int port) : start_(Clock::now()) {
    const std::size_t clients = static_cast<std::size_t>(rooms * kPlayersPerRoom);
    for (std::size_t i = 0; i < clients; ++i) {
      if (i % kLinksPerHost == 0) hosts_.push_back(EnetClientHost::create(kLinksPerHost).value());
      EnetClientOptions options;
      options.server.port = static_cast<std::uint16_t>(port);
      links_.push_back(std::make_unique<EnetClientTransport>(options, hosts_.back()));
      (void)links_.back()->open("eu");
      request_.type = RequestType::Connect;
      send(*links_.back());
    }
    for (std::size_t i = 0; i < clients; ++i) {
      request_ = {};
      request_.roomName = roomName_ = "room" + std::to_string(i / kPlayersPerRoom);
      request_.maxPlayers = kPlayersPerRoom;
      // The first of each room creates it; the others join once it exists.
      request_.type = i % kPlayersPerRoom == 0 ? RequestType::CreateRoom : RequestType::JoinRoom;
      if (i % kPlayersPerRoom == 0) send(*links_[i]);
    }
    joined_.assign(clients, false);
    pumpUntil([&] { return joinedCount() == clients / kPlayersPerRoom; }, 20.0);
    for (std::size_t i = 0; i < clients; ++i) {
      if (i % kPlayersPerRoom == 0) continue;
      request_.roomName = roomName_ = "room" + std::to_string(i / kPlayersPerRoom);
      request_.type = RequestType::JoinRoom;
      send(*links_[i]);
    }
    ready_ = pumpUntil([&] { return joinedCount() == clients; }, 30.0);
    request_ = {};
    request_.type = RequestType::Rpc;
    request_.name = "RPC_MomentAnimator";
    request_.target = MessageTarget::Others;
    request_.scene = -1;
  }

  bool ready() const { return ready_; }

  // Sends at 60 Hz and reads continuously for `seconds`.
  void measure(double seconds) {
    latencies_.clear();
    latencies_.reserve(static_cast<std::size_t>(seconds * kSendHz) * links_.size() * (kPlayersPerRoom - 1));
    delivered_ = 0;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kSendHz));
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next = begin;
    counting_ = true;
    while (Clock::now() < end) {
      if (Clock::now() >= next) {
        sendFrame();
        next += period;
      }
      pump();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    counting_ = false;
    // What is still on its way after the last frame counts too.
    pumpUntil([] { return false; }, 0.2);
    elapsed_ = std::chrono::duration<double>(Clock::now() - begin).count();
  }

  double elapsed() const { return elapsed_; }
  std::int64_t delivered() const { return delivered_; }
  double offeredPerSecond() const { return static_cast<double>(links_.size()) * (kPlayersPerRoom - 1) * kSendHz; }
  double percentile(double p) {
    if (latencies_.empty()) return 0.0;
    const auto at = latencies_.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(latencies_.size() - 1));
    std::nth_element(latencies_.begin(), at, latencies_.end());
    return static_cast<double>(*at);
  }

 private:
  std::int32_t nowUs() const {
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
  }
  void send(EnetClientTransport& link) {
    if (encodeRequest(request_, bytes_)) link.send(bytes_);
  }
  void sendFrame() {
    for (std::size_t i = 0; i < links_.size(); ++i) {
      request_.viewId = static_cast<int>(i % kPlayersPerRoom + 1) * kViewIdsPerActor + 1;
      request_.args = {nowUs(), 0.5f};
      send(*links_[i]);
    }
    for (auto& h : hosts_) h->flush();
  }
  void pump() {
    for (auto& h : hosts_) h->service();
    for (std::size_t i = 0; i < links_.size(); ++i) {
      links_[i]->poll([&](std::span<const std::uint8_t> packet) { received(i, packet); });
    }
  }
  bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
      if (Clock::now() >= until) return false;
      pump();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  void received(std::size_t link, std::span<const std::uint8_t> packet) {
    if (!decodeEvent(packet, event_)) return;
    if (event_.type == EventType::JoinedRoom) joined_[link] = true;
    if (event_.type != EventType::Rpc || !counting_ || event_.args.empty()) return;
    ++delivered_;
    if (const auto* sent = std::get_if<std::int32_t>(&event_.args[0])) latencies_.push_back(nowUs() - *sent);
  }
  std::size_t joinedCount() const { return static_cast<std::size_t>(std::count(joined_.begin(), joined_.end(), true)); }

  Clock::time_point start_;
  std::vector<std::shared_ptr<EnetClientHost>> hosts_;
  std::vector<std::unique_ptr<EnetClientTransport>> links_;
  std::vector<bool> joined_;
  Request request_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
  std::string roomName_;
  std::vector<std::int32_t> latencies_;
  std::int64_t delivered_ = 0;
  bool counting_ = false;
  bool ready_ = false;
  double elapsed_ = 0.0;
};

void BM_NetworkDeliveries(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const int port = freePort();
  ServerProcess server(port, rooms * kPlayersPerRoom + 16);
  if (!server.running()) return state.SkipWithError("cannot start skirmish-rooms");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  NetworkLoad load(rooms, port);
  if (!load.ready()) return state.SkipWithError("the clients did not all get into their rooms");
  for (auto _ : state) load.measure(kMeasureSeconds);
  const double rate = static_cast<double>(load.delivered()) / load.elapsed();
  state.counters["deliveries_per_second"] = rate;
  state.counters["offered_per_second"] = load.offeredPerSecond();
  state.counters["achieved_ratio"] = rate / load.offeredPerSecond();
  state.counters["p50_us"] = load.percentile(0.50);
  state.counters["p99_us"] = load.percentile(0.99);
  state.counters["rooms"] = rooms;
}

BENCHMARK(BM_NetworkDeliveries)
    ->ArgName("rooms")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace skirmish
