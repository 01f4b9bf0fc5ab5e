#pragma once
// The network transport: a client's link to a room server over ENet (UDP).
//
//   auto transport = std::make_unique<EnetClientTransport>(EnetClientOptions{.server = {"127.0.0.1", 5055}});
//   RealtimeClient::addTo(world, std::move(transport));
//
// `open` starts the connect (the region travels as the connect's data) and returns at
// once; requests sent before the link is up wait in order and leave when it is. A connect
// not answered within `connectTimeoutSeconds`, or a server silent for
// `peerTimeoutSeconds`, ends the link: `isOpen()` turns false and the client reports the
// disconnect. Nothing moves between calls: `poll` (once a frame) sends and receives. On a
// host shared with other transports the host's owner calls `EnetClientHost::service` (once
// for all its links) and each `poll` hands out what arrived for its link.
// A join answered RoomElsewhere (the room is held by another server of a shared directory)
// is followed: the link moves to that server, which gets the client's connect and join
// again; the client sees only the second server's Connected and its answer to the join.
// At most kMaxRedirects in a row; past them the join fails.
// ENet carries no encryption.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/enet_client_host.h"
#include "platform/realtime/enet_library.h"
#include "platform/realtime/packet_queue.h"
#include "platform/realtime/protocol.h"
#include "platform/realtime/transport.h"

namespace skirmish {

struct EnetClientOptions {
  EnetEndpoint server;
  std::string bestRegion = "eu";  // what bestRegion() answers: a room server has no ping list
  double connectTimeoutSeconds = 5.0;
  double peerTimeoutSeconds = 10.0;
};

class EnetClientTransport final : public ClientTransport {
 public:
  // `host` may be shared with other transports (each keeps it alive; its owner services
  // it); null: the transport makes its own at `open` and services it in `poll`.
  explicit EnetClientTransport(EnetClientOptions options, std::shared_ptr<EnetClientHost> host = nullptr);
  ~EnetClientTransport() override;
  EnetClientTransport(const EnetClientTransport&) = delete;
  EnetClientTransport& operator=(const EnetClientTransport&) = delete;

  // Fails for an unknown region, an address that does not resolve, or no free link.
  Status open(std::string_view region) override;
  // Sends what is queued, then ends the link (the server sees the player leave).
  void close() override;
  bool isOpen() const override { return state_ == State::Connecting || state_ == State::Up; }
  std::string bestRegion() const override { return options_.bestRegion; }
  void send(std::span<const std::uint8_t> request) override;
  void poll(const EventHandler& onEvent) override;

  // The server answered the connect.
  bool isUp() const { return state_ == State::Up; }

 private:
  friend class EnetClientHost;
  enum class State { Closed, Connecting, Up, Lost };

  void linkUp();
  void received(std::span<const std::uint8_t> bundle);
  void linkLost();
  void sendNow(std::span<const std::uint8_t> request);
  void detach();
  // Queues an event as if the server had sent it.
  void receivedFromHere(const Event& event);
  void followRedirect();

  static constexpr int kMaxRedirects = 3;

  EnetClientOptions options_;
  std::shared_ptr<EnetClientHost> host_;
  bool ownsHost_;
  ENetPeer* peer_ = nullptr;
  State state_ = State::Closed;
  std::chrono::steady_clock::time_point connectBy_;
  PacketQueue waiting_;  // requests sent while connecting
  PacketQueue inbox_;
  PacketQueue delivering_;
  std::string region_;
  // The client's last connect and join, repeated on the server a join is sent to.
  std::vector<std::uint8_t> connectRequest_;
  std::vector<std::uint8_t> joinRequest_;
  std::string redirectTo_;
  int redirects_ = 0;  // in a row, since the last room joined
};

}  // namespace skirmish
