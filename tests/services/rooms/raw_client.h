#pragma once
// A test client that speaks the room protocol itself over EnetClientTransport: any request
// (or any bytes) out, every event decoded and kept.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/codec.h"
#include "platform/realtime/enet_transport.h"

namespace skirmish::test {

struct ReceivedEvent {
  EventType type;
  ErrorCode code;
  ActorNumber actor;
  ActorNumber masterActor;
  std::string text;
  std::string name;
  int props;  // room or player properties carried
};

class RawClient {
 public:
  explicit RawClient(int port);

  Status open(std::string_view region = "eu") { return transport_.open(region); }
  void send(const Request& request);
  void sendBytes(std::span<const std::uint8_t> bytes) { transport_.send(bytes); }
  // Reads what arrived.
  void poll();

  // Requests of the usual kinds.
  void connect(std::uint16_t protocol = kRoomProtocolVersion);
  void createRoom(std::string_view name);
  void joinRoom(std::string_view name);
  void rpc(std::string_view name, MessageTarget target = MessageTarget::Others);
  void ping();

  EnetClientTransport& transport() { return transport_; }
  const std::vector<ReceivedEvent>& events() const { return events_; }
  int count(EventType type) const;
  int count(EventType type, ErrorCode code) const;
  ActorNumber actor() const { return actor_; }
  void forget() { events_.clear(); }

 private:
  EnetClientTransport transport_;
  Request request_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
  std::vector<ReceivedEvent> events_;
  ActorNumber actor_ = kNoActor;
};

// A peer on its own ENet host, to send what EnetClientTransport never would. Destroying it
// sends nothing: the server learns of it only by the peer time-out, as of a killed process.
class BarePeer {
 public:
  explicit BarePeer(int port, std::string_view region = "eu");
  ~BarePeer();
  BarePeer(const BarePeer&) = delete;
  BarePeer& operator=(const BarePeer&) = delete;

  void send(std::span<const std::uint8_t> bytes, std::uint8_t channel, std::uint32_t flags);
  void send(const Request& request);  // reliable, on channel 0
  void poll();
  bool up() const { return up_; }
  int count(EventType type) const;

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool up_ = false;
  std::vector<EventType> received_;
  std::vector<std::uint8_t> bytes_;
};

// Calls `tick` until `done` holds or `seconds` passed (about a millisecond apart); true if
// it held.
bool pumpUntil(const std::function<void()>& tick, const std::function<bool()>& done, double seconds);

}  // namespace skirmish::test
