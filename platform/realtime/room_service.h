#pragma once
// The room service of one region: the server side of the realtime service, and the one
// implementation of its rules. Transports hand it the packets of their connections and
// carry the events it emits; the in-process hub, the offline loopback and the network
// server all sit on this class.
//
// Rules it enforces: a client speaks only as itself (the service stamps the sender on
// every relayed message and event and changes only the sender's own player
// properties); only the master client changes room properties, room flags and the
// room's scene; spawned view ids must lie in the sender's own range. Sizes (see
// RoomServiceLimits and WireLimits) and each connection's message rate are bounded: a
// breach is refused with an Error event to that connection and logged, and nobody else
// notices. Refusals never disturb the other players. A join whose room state would not fit
// one event fails with nothing changed. Rejoin tokens come from the operating system's
// generator.
//
// Cost: a request costs work in proportion to its room's size only, never to the number
// of rooms held (rooms are found by name or through the connection). Time is given by
// the caller in seconds (the hub's virtual clock, or a real one).

#include <spdlog/logger.h>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/result.h"
#include "platform/realtime/protocol.h"
#include "platform/realtime/room.h"
#include "platform/realtime/room_directory.h"

namespace skirmish {

// A ten-player team fight buffers 24 messages of 1.3 KB in all, at most 4 (220 bytes) from
// one sender; its JoinedRoom events stay near 200 bytes and a client sends at most about
// 21 requests and 1.1 KB a second. The bounds leave room for tens of matches in one room.
struct RoomServiceLimits {
  std::size_t maxRooms = 10000;
  int maxPlayersPerRoom = 20;
  // Buffered messages: each sender's share, and a room's. The other players together may
  // fill the room's budget only up to one share short, so the master's messages always
  // pass. Messages on scene views outlive their sender and count against the room.
  std::size_t maxBufferedPerSender = 256;
  std::size_t maxBufferedBytesPerSender = 64 * 1024;
  std::size_t maxBufferedPerRoom = 2048;
  std::size_t maxBufferedBytesPerRoom = 1024 * 1024;
  // Buffered message bytes in all rooms (rooms held by inactive places keep theirs).
  std::size_t maxBufferedBytes = 256 * 1024 * 1024;
  // Spawned objects per room; their buffered spawns are bounded by this alone.
  std::size_t maxObjectsPerRoom = 512;
  // Property bytes (keys and strings, 4 a number) per player and per room; with the other
  // bounds a full room's state fits one JoinedRoom event.
  std::size_t maxPlayerPropertyBytes = 2048;
  std::size_t maxRoomPropertyBytes = 8192;
  int maxPlayerTtlMs = 300000;
  // The last actor number a room hands out (at most kMaxActorNumber); joins past it fail.
  ActorNumber lastActorNumber = kMaxActorNumber;
  // Requests and bytes per second per connection (token buckets of the bursts). Position
  // sync goes as one request per send tick whatever the number of views.
  double messagesPerSecond = 4000.0;
  double messageBurst = 4000.0;
  double bytesPerSecond = 64.0 * 1024;
  double byteBurst = 256.0 * 1024;
  // Rooms a connection may create per second (a bucket of `roomBurst`).
  double roomsPerSecond = 0.2;
  double roomBurst = 5.0;
};

// Where the service's events go: one encoded event for one connection, or the same event
// for several (in that order), valid during the call only.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(ConnectionId to, std::span<const std::uint8_t> event) = 0;
  // A sink that can share one copy among the receivers overrides this.
  virtual void broadcast(std::span<const ConnectionId> to, std::span<const std::uint8_t> event) {
    for (ConnectionId id : to) deliver(id, event);
  }
};

class RoomService {
 public:
  // `log` may be null: the service then logs to spdlog's default logger.
  RoomService(std::string region, EventSink& sink, RoomServiceLimits limits = {},
              std::shared_ptr<spdlog::logger> log = nullptr);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  const std::string& region() const { return region_; }
  // Room names are then claimed in `directory` (borrowed; it must outlive this) before a
  // room is made, and given back when it goes. Null: the names are this service's alone.
  void setDirectory(RoomDirectory* directory) { directory_ = directory; }

  // The largest connection id: ids are small numbers (a transport's slot + 1), which the
  // service indexes directly.
  static constexpr ConnectionId kMaxConnectionId = 1 << 16;

  // A transport opened a connection (ids are the transport's, 1..kMaxConnectionId, unique
  // while open).
  void open(ConnectionId connection, double now);
  // The connection went away: its player leaves as inactive when the room keeps places.
  void close(ConnectionId connection, double now);
  // One packet from a connection. A malformed one is refused with an Error event.
  void receive(ConnectionId connection, std::span<const std::uint8_t> packet, double now);
  // A decoded request (tests use it to forge requests the client never makes).
  void handle(ConnectionId connection, const Request& request, double now);
  // Gives up inactive places whose time to live ran out. Cost: the places expiring.
  void expire(double now);

  std::size_t roomCount() const { return rooms_.size(); }
  const Room* room(std::string_view name) const;

 private:
  struct Connection;
  struct Expiry {
    double at;
    std::string room;
    std::uint64_t token;
    bool operator>(const Expiry& o) const { return at > o.at; }
  };

  Connection* connection(ConnectionId id);
  void connect(Connection& c, const Request& q, double now);
  void createRoom(Connection& c, const Request& q, double now);
  void joinRoom(Connection& c, const Request& q, double now);
  void enter(Connection& c, Room& room, RoomPlayer& player, bool rejoined);
  void leaveRoom(Connection& c, bool becomeInactive, double now);
  void setNickname(Connection& c, const Request& q);
  void setRoomProperties(Connection& c, const Request& q);
  void setRoomFlags(Connection& c, const Request& q);
  void setPlayerProperties(Connection& c, const Request& q);
  void rpc(Connection& c, const Request& q, double now);
  void instantiate(Connection& c, const Request& q, double now);
  void destroy(Connection& c, const Request& q);
  void sync(Connection& c, const Request& q);
  void loadScene(Connection& c, const Request& q);
  void joinLobby(Connection& c);

  void dispatch(Connection& c, const Request& q, double now);
  bool allowRate(Connection& c, double now, std::size_t bytes);
  bool allowRoomCreation(Connection& c, double now);
  std::string_view bufferRefusal(const Connection& c, const Room& room, std::size_t bytes) const;
  bool propertiesFit(const Properties& props, std::size_t limit, Connection& c, EventType failure,
                     std::string_view whose);
  Status encodeJoinedRoom(const Room& room, const RoomPlayer& player);
  void refuse(Connection& c, ErrorCode code, std::string text, int viewId = kNoView);
  void fail(Connection& c, EventType type, ErrorCode code, std::string text);
  void destroyObject(Room& room, int firstViewId, ActorNumber except);
  void removeRoomIfEmpty(Room& room);
  void announceMaster(Room& room);
  void listRoom(const Room& room, bool removed);
  void sendTo(ConnectionId to, const Event& event);
  void sendToRoom(const Room& room, const Event& event, ActorNumber except = kNoActor);
  void sendBytesToRoom(const Room& room, std::span<const std::uint8_t> bytes, ActorNumber except);
  void fillPlayer(const RoomPlayer& p, PlayerEntry& out) const;
  std::uint64_t newToken() const;

  std::string region_;
  EventSink& sink_;
  RoomDirectory* directory_ = nullptr;
  RoomServiceLimits limits_;
  std::shared_ptr<spdlog::logger> log_;
  std::vector<Connection> connections_;  // by id - 1
  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  std::unordered_set<ConnectionId> lobby_;
  std::vector<Expiry> expiries_;  // a min-heap on `at`
  BufferTally buffered_;          // in all rooms; rooms add and take back
  // Scratch reused by every request: no allocation in the relay path once grown.
  Request request_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
  std::vector<PropertyEntry> changed_;
  std::vector<int> ids_;
  std::vector<ConnectionId> receivers_;
};

}  // namespace skirmish
