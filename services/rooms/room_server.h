#pragma once
// The room server: one ENet host in front of one RoomService per region served. The
// services hold every rule; the server moves packets, keeps time on a monotonic clock,
// counts and logs.
//
// A peer names its region in the connect's data (its index in kRegionCodes); a region not
// served ends the link at once. A peer that goes silent for the peer time-out, or
// disconnects, closes its connection: its player leaves as inactive (the room keeps the
// place for its player time to live) and its objects vanish for everyone.

#include <spdlog/logger.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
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
  // Binds the host. Fails when the address does not resolve or the port is taken.
  static Result<std::unique_ptr<RoomServer>> start(const RoomServerSettings& settings,
                                                   std::shared_ptr<spdlog::logger> log);
  ~RoomServer() override;
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // The address bound (with the port taken when 0 was asked).
  const ENetAddress& address() const;
  // Waits up to `timeoutMs` for traffic, handles everything that arrived, gives up expired
  // places and sends what the services emitted.
  void step(int timeoutMs);
  // Refuses new links, disconnects every peer and sends that, waiting up to `graceMs` for
  // the peers to confirm.
  void shutdown(int graceMs);

  // Room names are claimed in `directory` (borrowed; it must outlive this), shared with
  // other servers. Null: this server's names are its own.
  void setDirectory(RoomDirectory* directory);

  RoomServerCounters counters() const;
  void logCounters() const;

 private:
  struct Link {
    ENetPeer* peer = nullptr;
    RoomService* service = nullptr;
    std::uint8_t entering = 0;  // the type of the last create or join asked
    std::string room;           // for the log
    ActorNumber actor = kNoActor;
    // The events not sent yet, one bundle per channel.
    std::vector<std::uint8_t> bundles[kEnetChannels];
    bool pending = false;
  };

  RoomServer(const RoomServerSettings& settings, std::shared_ptr<spdlog::logger> log, ENetHost* host);
  void handle(const ENetEvent& event);
  void connected(ENetPeer& peer, enet_uint32 data);
  void received(ENetPeer& peer, const ENetPacket& packet);
  void disconnected(ENetPeer& peer);
  void deliver(ConnectionId to, std::span<const std::uint8_t> event) override;
  void sendBundle(Link& link, std::uint8_t channel);
  void sendBundles();
  void note(Link& link, std::span<const std::uint8_t> event);
  RoomService* serviceFor(enet_uint32 regionData);
  double now() const;
  static ConnectionId idOf(const ENetPeer& peer) { return peer.incomingPeerID + 1; }

  static constexpr std::chrono::microseconds kSendInterval{2000};
  static constexpr int kReadRounds = 64;

  RoomServerSettings settings_;
  std::shared_ptr<spdlog::logger> log_;
  ENetHost* host_;
  std::chrono::steady_clock::time_point started_;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point nextSend_{};
  RoomDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<RoomService>> services_;  // by region index; made on first use
  std::vector<Link> links_;                             // by connection id - 1
  std::vector<ConnectionId> pending_;                   // links with events to send
  RoomServerCounters counters_;
  Event event_;
};

}  // namespace skirmish
