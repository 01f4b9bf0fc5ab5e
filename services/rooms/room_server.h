#pragma once
// The room server: ENet hosts in front of one RoomService per region served. The services
// hold every rule; the server moves packets, keeps time on a monotonic clock, counts and
// logs.
//
// A peer names its region in the connect's data (its index in kRegionCodes); a region not
// served ends the link at once. A peer that goes silent for the peer time-out, or
// disconnects, closes its connection: its player leaves as inactive (the room keeps the
// place for its player time to live) and its objects vanish for everyone.
//
// With more than one I/O thread, that many hosts share the UDP port (the kernel hands each
// client's datagrams to one of them) and each runs on its own thread: sending and receiving
// datagrams is most of a server's work. The services are guarded by one lock, taken for
// what one read brought; events for a peer wait in its bundle until its own host's thread
// sends them.

#include <spdlog/logger.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "platform/realtime/enet_library.h"
#include "platform/realtime/room_service.h"
#include "services/rooms/room_server_settings.h"

namespace skirmish {

struct RoomServerCounters {
  std::size_t rooms = 0;
  std::size_t peers = 0;
  std::uint64_t requestsIn = 0;
  std::uint64_t eventsOut = 0;
  std::uint64_t refusals = 0;  // Error events, failed creates and joins, links refused
};

class RoomServer final : private EventSink {
 public:
  // Binds the hosts. Fails when the address does not resolve or the port is taken.
  static Result<std::unique_ptr<RoomServer>> start(const RoomServerSettings& settings,
                                                   std::shared_ptr<spdlog::logger> log);
  ~RoomServer() override;
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // The address bound (with the port taken when 0 was asked).
  const ENetAddress& address() const;
  // On the calling thread, for each host: waits up to `timeoutMs` for traffic, handles
  // everything that arrived, gives up expired places and sends what the services emitted.
  // Not while the threads run.
  void step(int timeoutMs);
  // Steps each host on a thread of its own until `stopThreads`.
  void startThreads();
  void stopThreads();
  // Refuses new links, disconnects every peer and sends that, waiting up to `graceMs` for
  // the peers to confirm. After `stopThreads`.
  void shutdown(int graceMs);

  // Room names are claimed in `directory` (borrowed; it must outlive this), shared with
  // other servers. Null: this server's names are its own.
  void setDirectory(RoomDirectory* directory);

  RoomServerCounters counters() const;
  void logCounters() const;

 private:
  struct Host {
    ENetHost* enet = nullptr;
    std::size_t index = 0;
    int wake = -1;                      // an event descriptor that ends its thread's wait: events for its peers
    std::vector<ConnectionId> pending;  // its links with events to send
    std::chrono::steady_clock::time_point nextSend{};
  };
  struct Link {
    ENetPeer* peer = nullptr;
    Host* host = nullptr;
    RoomService* service = nullptr;
    std::uint8_t entering = 0;  // the type of the last create or join asked
    std::string room;           // for the log
    ActorNumber actor = kNoActor;
    // The events not sent yet, one bundle per channel; full ones wait in order.
    std::vector<std::uint8_t> bundles[kEnetChannels];
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> full;
    bool pending = false;
  };

  RoomServer(const RoomServerSettings& settings, std::shared_ptr<spdlog::logger> log, std::vector<ENetHost*> hosts);
  void stepHost(Host& host, int timeoutMs);
  // Waits for a datagram, a wake-up or the time-out.
  static void awaitTraffic(Host& host, int timeoutMs);
  static void wakeUp(const Host& host);
  void handle(Host& host, const ENetEvent& event);
  void connected(Host& host, ENetPeer& peer, enet_uint32 data);
  void received(Host& host, ENetPeer& peer, const ENetPacket& packet);
  void disconnected(Host& host, ENetPeer& peer);
  void deliver(ConnectionId to, std::span<const std::uint8_t> event) override;
  void sendBundle(Host& host, Link& link, std::uint8_t channel, std::span<const std::uint8_t> bundle);
  void sendBundles(Host& host);
  void note(Link& link, std::span<const std::uint8_t> event);
  RoomService* serviceFor(enet_uint32 regionData);
  double now() const;
  static ConnectionId idOf(const Host& host, const ENetPeer& peer) {
    return static_cast<ConnectionId>(host.index * kPeersPerHost + peer.incomingPeerID + 1);
  }
  Link& linkOf(const Host& host, const ENetPeer& peer) { return links_[idOf(host, peer) - 1]; }

  static constexpr std::chrono::microseconds kSendInterval{2000};
  static constexpr int kReadRounds = 64;
  static constexpr int kThreadStepMs = 5;
  static constexpr std::size_t kPeersPerHost = 4096;  // ENet's most is 4095

  RoomServerSettings settings_;
  std::shared_ptr<spdlog::logger> log_;
  std::vector<Host> hosts_;
  std::chrono::steady_clock::time_point started_;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> running_ = false;
  std::vector<std::thread> threads_;
  // Guards what follows: the services, the links' bundles and state, the counters.
  mutable std::mutex lock_;
  RoomDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<RoomService>> services_;  // by region index; made on first use
  std::vector<Link> links_;                             // by connection id - 1
  RoomServerCounters counters_;
  Event event_;
};

}  // namespace skirmish
