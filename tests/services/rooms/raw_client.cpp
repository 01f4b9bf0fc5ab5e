/*
 * Drives a room server from a test with two kinds of client: one goes through EnetClientTransport
 * and keeps the main fields of what it decodes, the other uses an ENet host directly and keeps
 * only event types. Both encode requests into a buffer they reuse. Neither receives in the
 * background: counts change only inside poll(), so a test waits by polling repeatedly, for which
 * pumpUntil is the loop.
 */
#include "raw_client.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace skirmish::test {

RawClient::RawClient(int port)
    : transport_(EnetClientOptions{.server = {"127.0.0.1", static_cast<std::uint16_t>(port)}}) {}

void RawClient::send(const Request& request) {
  // A request that cannot be encoded is dropped without a word; the test notices only that no
  // answer comes.
  if (encodeRequest(request, bytes_)) transport_.send(bytes_);
}

void RawClient::poll() {
  transport_.poll([this](std::span<const std::uint8_t> packet) {
    // A packet that does not decode leaves no trace in events_.
    if (!decodeEvent(packet, event_)) return;
    // A decode sets only its type's fields: the others may view an earlier packet.
    ReceivedEvent e{event_.type, ErrorCode::None, event_.actor, event_.masterActor, {}, {}, 0};
    switch (event_.type) {
      case EventType::Error:
      case EventType::CreateRoomFailed:
      case EventType::JoinRoomFailed:
        e.code = event_.code;
        e.text = event_.text;
        break;
      case EventType::JoinedRoom:
        // Kept apart from events_, so forget() does not clear it.
        actor_ = event_.actor;
        e.props = static_cast<int>(event_.roomProps.size());
        break;
      case EventType::RoomPropertiesChanged:
        e.props = static_cast<int>(event_.roomProps.size());
        break;
      case EventType::PlayerPropertiesChanged:
        e.props = static_cast<int>(event_.playerProps.size());
        break;
      case EventType::Rpc:
        e.name = event_.name;
        break;
      default:
        break;
    }
    events_.push_back(std::move(e));
  });
}

void RawClient::connect(std::uint16_t protocol) {
  // Starting from an empty request keeps the fields of the previous one out of this one.
  request_ = {};
  request_.type = RequestType::Connect;
  request_.protocol = protocol;
  request_.appVersion = "test";
  request_.userId = "raw";
  send(request_);
}

void RawClient::createRoom(std::string_view name) {
  request_ = {};
  request_.type = RequestType::CreateRoom;
  request_.roomName = name;
  send(request_);
}

void RawClient::joinRoom(std::string_view name) {
  request_ = {};
  request_.type = RequestType::JoinRoom;
  request_.roomName = name;
  send(request_);
}

void RawClient::rpc(std::string_view name, MessageTarget target) {
  request_ = {};
  request_.type = RequestType::Rpc;
  request_.viewId = 1;
  request_.name = name;
  request_.target = target;
  send(request_);
}

void RawClient::ping() {
  request_ = {};
  request_.type = RequestType::Ping;
  send(request_);
}

int RawClient::count(EventType type) const {
  int n = 0;
  for (const auto& e : events_) n += e.type == type ? 1 : 0;
  return n;
}

int RawClient::count(EventType type, ErrorCode code) const {
  int n = 0;
  // Only errors and failed creates or joins store a code; other events hold None.
  for (const auto& e : events_) n += e.type == type && e.code == code ? 1 : 0;
  return n;
}

BarePeer::BarePeer(int port, std::string_view region) {
  if (!initializeEnet()) return;
  host_ = enet_host_create(nullptr, 1, kEnetChannels, 0, 0);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(port);
  if (host_ != nullptr) {
    // The connect only begins here: poll() completes it and sets up_. The region travels as a
    // number in ENet's connect data.
    peer_ = enet_host_connect(host_, &address, kEnetChannels, static_cast<enet_uint32>(regionIndex(region)));
  }
}

BarePeer::~BarePeer() {
  if (host_ != nullptr) enet_host_destroy(host_);
}

void BarePeer::send(std::span<const std::uint8_t> bytes, std::uint8_t channel, std::uint32_t flags) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  // ENet takes over the packet when the send succeeds; after a failure it still belongs to the
  // caller.
  if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
}

void BarePeer::send(const Request& request) {
  if (encodeRequest(request, bytes_)) send(bytes_, 0, ENET_PACKET_FLAG_RELIABLE);
}

void BarePeer::poll() {
  ENetEvent e;
  // A timeout of 0 handles what is waiting and returns without blocking.
  while (host_ != nullptr && enet_host_service(host_, &e, 0) > 0) {
    if (e.type == ENET_EVENT_TYPE_CONNECT) up_ = true;
    if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
    (void)forEachInBundle({e.packet->data, e.packet->dataLength}, [this](std::span<const std::uint8_t> event) {
      // One packet may bundle several events, and each is counted separately.
      EventType type;
      if (peekEventType(event, type)) received_.push_back(type);
    });
    enet_packet_destroy(e.packet);
  }
}

int BarePeer::count(EventType type) const {
  return static_cast<int>(std::count(received_.begin(), received_.end(), type));
}

bool pumpUntil(const std::function<void()>& tick, const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    // Tick and check come before the clock, so even 0 seconds gives one round of both.
    tick();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace skirmish::test
