// Relay deliveries over real sockets: `skirmish-rooms` in its own process on loopback with
// four I/O threads, and this process as the load generator, speaking the room protocol
// over EnetClientTransport with ten links on each ENet host and the rooms shared among a
// few threads (so the generator is not what limits). Rooms of 10 clients each send one
// RPC_MomentAnimator per client at 60 Hz (the send time rides in the message, read back on
// this process's one steady clock) for 10 s. Offered load: rooms x 10 x 9 deliveries x 60
// a second.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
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
// Each host is one UDP port: enough of them that the server spreads them evenly over its I/O
// threads (the kernel picks a thread per port), as separate players would be.
constexpr std::size_t kLinksPerHost = 10;
constexpr double kSendHz = 60.0;
constexpr double kMeasureSeconds = 10.0;
constexpr int kServerThreads = 4;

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
                                  "--io-threads",
                                  std::to_string(kServerThreads),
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

// The rooms [first, first + count) and their clients, driven by one thread.
class LoadWorker {
 public:
  LoadWorker(int first, int count, int port, Clock::time_point epoch) : start_(epoch), firstRoom_(first) {
    const std::size_t clients = static_cast<std::size_t>(count * kPlayersPerRoom);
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
      request_.roomName = roomName_ = roomOf(i);
      request_.maxPlayers = kPlayersPerRoom;
      // The first of each room creates it; the others join once it exists.
      request_.type = i % kPlayersPerRoom == 0 ? RequestType::CreateRoom : RequestType::JoinRoom;
      if (i % kPlayersPerRoom == 0) send(*links_[i]);
    }
    joined_.assign(clients, false);
    pumpUntil([&] { return joinedCount() == clients / kPlayersPerRoom; }, 20.0);
    for (std::size_t i = 0; i < clients; ++i) {
      if (i % kPlayersPerRoom == 0) continue;
      request_.roomName = roomName_ = roomOf(i);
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

  // From `begin`, sends at 60 Hz and reads continuously for `seconds`.
  void measure(Clock::time_point begin, double seconds) {
    latencies_.clear();
    latencies_.reserve(static_cast<std::size_t>(seconds * kSendHz) * links_.size() * (kPlayersPerRoom - 1));
    delivered_ = 0;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kSendHz));
    std::this_thread::sleep_until(begin);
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
    // What is still on its way after the last frame counts too.
    pumpUntil([] { return false; }, 0.2);
    counting_ = false;
  }

  std::int64_t delivered() const { return delivered_; }
  const std::vector<std::int32_t>& latencies() const { return latencies_; }

 private:
  std::string roomOf(std::size_t client) const {
    return "room" + std::to_string(firstRoom_ + static_cast<int>(client / kPlayersPerRoom));
  }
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
  int firstRoom_;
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
};

// Rooms shared among up to four threads; every figure is taken over all of them.
class NetworkLoad {
 public:
  NetworkLoad(int rooms, int port) : rooms_(rooms) {
    const int threads = std::min(rooms, kThreads);
    const auto epoch = Clock::now();
    workers_.resize(static_cast<std::size_t>(threads));
    inParallel([&](std::size_t t) {
      const int first = rooms * static_cast<int>(t) / threads;
      const int last = rooms * static_cast<int>(t + 1) / threads;
      workers_[t] = std::make_unique<LoadWorker>(first, last - first, port, epoch);
    });
  }

  bool ready() const {
    return std::all_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->ready(); });
  }
  void measure(double seconds) {
    seconds_ = seconds;
    const auto begin = Clock::now() + std::chrono::milliseconds(50);
    inParallel([&](std::size_t t) { workers_[t]->measure(begin, seconds); });
  }
  // Over the sending window: what arrived in its wake counts towards it.
  double deliveriesPerSecond() const {
    std::int64_t n = 0;
    for (const auto& w : workers_) n += w->delivered();
    return static_cast<double>(n) / seconds_;
  }
  double offeredPerSecond() const { return rooms_ * kPlayersPerRoom * (kPlayersPerRoom - 1) * kSendHz; }
  double percentile(double p) const {
    std::vector<std::int32_t> all;
    for (const auto& w : workers_) all.insert(all.end(), w->latencies().begin(), w->latencies().end());
    if (all.empty()) return 0.0;
    const auto at = all.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(all.size() - 1));
    std::nth_element(all.begin(), at, all.end());
    return static_cast<double>(*at);
  }

 private:
  static constexpr int kThreads = 4;
  template <class F>
  void inParallel(F&& job) {
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < workers_.size(); ++t) threads.emplace_back(job, t);
    for (auto& t : threads) t.join();
  }

  int rooms_;
  std::vector<std::unique_ptr<LoadWorker>> workers_;
  double seconds_ = 1.0;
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
  const double rate = load.deliveriesPerSecond();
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
