/*
 * Answers the requests of one region's connections and keeps its rooms, sending the results as
 * encoded events through the sink. A packet passes the connection's rate budget, is decoded, and
 * goes through dispatch, which checks that the connection has introduced itself and is in a room
 * where the request needs one. Handlers check rights and limits, change the Room and relay to its
 * active players. One scratch event and one byte buffer serve the sends, so encoded bytes must be
 * used before the next send. Time comes in as `now`, and expire has to be called for kept places
 * to be given up.
 */
#include "platform/realtime/room_service.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "common/os_random.h"
#include "common/utf8.h"
#include "platform/realtime/codec.h"

namespace skirmish {

// What every request reads comes first.
struct RoomService::Connection {
  ConnectionId id = kNoConnection;  // kNoConnection: the slot is free
  bool connected = false;
  ActorNumber actor = kNoActor;
  // Points into rooms_, which owns the room. Set together with `actor` in enter and cleared with
  // it in leaveRoom, so a handler past dispatch's room check can count on having a place in the
  // room.
  Room* room = nullptr;
  double tokens = 0.0;
  double byteTokens = 0.0;
  double refilledAt = 0.0;
  std::string userId;
  std::string nickname;
  double roomTokens = 0.0;
  double roomsRefilledAt = 0.0;
  // Far in the past, so that the first refusal is reported at once.
  double rateErrorAt = -1.0e9;
  std::uint64_t rateRefused = 0;
};

namespace {

// User ids and resource paths: no control characters.
bool validText(std::string_view s, bool allowEmpty) {
  if (s.empty()) return allowEmpty;
  return std::none_of(s.begin(), s.end(), [](char ch) {
    // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative and would count as
    // below 0x20 without this cast.
    const auto u = static_cast<unsigned char>(ch);
    return u < 0x20 || u == 0x7f;
  });
}

// Template paths as the assets folder names them: segments joined by "/", none empty,
// none "." or "..", no backslashes or control characters.
bool validResourcePath(std::string_view path) {
  if (!validText(path, false) || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing slash is seen: in "a/" the second round starts at 2,
  // the path's size, and finds an empty segment. "a/b" ends with start at 4, past its size of 3.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

// Why a name others see (a room's, a nickname) is refused, or empty when it is not.
std::string nameRefusal(std::string_view what, std::string_view name, bool allowEmpty) {
  if (name.empty()) return allowEmpty ? std::string() : std::string(what) + " is empty";
  const std::string_view fault = nameFault(name);
  return fault.empty() ? std::string() : std::string(what) + " " + std::string(fault);
}

// A request whose handler uses c.room unchecked has to be listed here, as dispatch relies on this
// to keep out connections without a room.
bool needsRoom(RequestType t) {
  switch (t) {
    case RequestType::LeaveRoom:
    case RequestType::SetRoomProperties:
    case RequestType::SetRoomFlags:
    case RequestType::SetPlayerProperties:
    case RequestType::Rpc:
    case RequestType::Instantiate:
    case RequestType::Destroy:
    case RequestType::Sync:
    case RequestType::LoadScene:
      return true;
    default:
      return false;
  }
}

void copyProps(const Properties& props, std::vector<PropertyEntry>& out) {
  out.clear();
  for (const auto& [k, v] : props) out.push_back({k, toArg(v)});
}

}  // namespace

RoomService::RoomService(std::string region, EventSink& sink, RoomServiceLimits limits,
                         std::shared_ptr<spdlog::logger> log)
    : region_(std::move(region)), sink_(sink), limits_(limits), log_(log ? std::move(log) : spdlog::default_logger()) {
  limits_.lastActorNumber = std::clamp(limits_.lastActorNumber, 1, kMaxActorNumber);
}

RoomService::~RoomService() = default;

const Room* RoomService::room(std::string_view name) const {
  auto it = rooms_.find(std::string(name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

// Id n lives in slot n - 1. A closed slot has the id kNoConnection, so a late packet for it finds
// nothing and is ignored.
RoomService::Connection* RoomService::connection(ConnectionId id) {
  if (id == kNoConnection || id > connections_.size()) return nullptr;
  Connection& c = connections_[id - 1];
  return c.id == id ? &c : nullptr;
}

void RoomService::open(ConnectionId id, double now) {
  if (id == kNoConnection || id > kMaxConnectionId) {
    log_->error("[{}] refused connection id {}: ids run from 1 to {}", region_, id, kMaxConnectionId);
    return;
  }
  // Growing the list may move the connections, so no Connection reference may be held across a
  // call of open.
  if (id > connections_.size()) connections_.resize(id);
  Connection& c = connections_[id - 1];
  // The slot starts afresh, with full budgets below. An id still in a room has to be closed first,
  // since this drops the room pointer without the player leaving.
  c = Connection{};
  c.id = id;
  c.tokens = limits_.messageBurst;
  c.byteTokens = limits_.byteBurst;
  c.roomTokens = limits_.roomBurst;
  c.refilledAt = now;
  c.roomsRefilledAt = now;
}

void RoomService::close(ConnectionId id, double now) {
  Connection* c = connection(id);
  if (c == nullptr) return;
  // Closed first: nothing more is sent to it while its player leaves.
  c->id = kNoConnection;
  // Counts as leaving inactive, so in a room with a time to live the player can come back with its
  // token.
  if (c->room != nullptr) leaveRoom(*c, true, now);
  lobby_.erase(id);
}

void RoomService::receive(ConnectionId id, std::span<const std::uint8_t> packet, double now) {
  Connection* found = connection(id);
  if (found == nullptr) return;
  Connection& c = *found;
  // Charged before decoding, so malformed packets use up the budget as well.
  if (!allowRate(c, now, packet.size())) return;
  if (Status s = decodeRequest(packet, request_); !s) {
    log_->warn("[{}] connection {}: refused a malformed request: {}", region_, id, s.error());
    refuse(c, ErrorCode::BadRequest, s.error());
    return;
  }
  dispatch(c, request_, now);
}

void RoomService::handle(ConnectionId id, const Request& q, double now) {
  Connection* c = connection(id);
  if (c != nullptr && allowRate(*c, now, 0)) dispatch(*c, q, now);
}

void RoomService::dispatch(Connection& c, const Request& q, double now) {
  // Connect and Ping are answered before the connected check, so a client can measure the round
  // trip before it introduces itself. The Pong returns the client's own time unchanged next to the
  // service's.
  if (q.type == RequestType::Connect) return connect(c, q, now);
  if (q.type == RequestType::Ping) {
    event_.type = EventType::Pong;
    event_.clientTime = q.clientTime;
    event_.serverTime = now;
    return sendTo(c.id, event_);
  }
  if (!c.connected) return refuse(c, ErrorCode::BadRequest, "connect first");
  if (needsRoom(q.type) && c.room == nullptr) {
    return refuse(c, ErrorCode::BadRequest, std::string(requestTypeName(q.type)) + " needs a room");
  }
  switch (q.type) {
    case RequestType::JoinLobby:
      return joinLobby(c);
    case RequestType::LeaveLobby:
      if (lobby_.erase(c.id) != 0) {
        event_.type = EventType::LeftLobby;
        sendTo(c.id, event_);
      }
      return;
    case RequestType::CreateRoom:
      return createRoom(c, q, now);
    case RequestType::JoinRoom:
      return joinRoom(c, q, now);
    case RequestType::LeaveRoom:
      return leaveRoom(c, q.becomeInactive, now);
    case RequestType::SetNickname:
      return setNickname(c, q);
    case RequestType::SetRoomProperties:
      return setRoomProperties(c, q);
    case RequestType::SetRoomFlags:
      return setRoomFlags(c, q);
    case RequestType::SetPlayerProperties:
      return setPlayerProperties(c, q);
    case RequestType::Rpc:
      return rpc(c, q, now);
    case RequestType::Instantiate:
      return instantiate(c, q, now);
    case RequestType::Destroy:
      return destroy(c, q);
    case RequestType::Sync:
      return sync(c, q);
    case RequestType::LoadScene:
      return loadScene(c, q);
    default:
      return refuse(c, ErrorCode::BadRequest, "unknown request");
  }
}

// Two token buckets, messages and bytes, refilled by elapsed time up to a burst. With 10 messages
// per second and a burst of 20, say, an idle connection may send 20 at once and has 5 more after
// half a second. Both buckets must cover the packet or neither is charged, so a packet larger than
// byteBurst does not pass however long it waits. `now` must not run backwards, or tokens would be
// taken away.
bool RoomService::allowRate(Connection& c, double now, std::size_t bytes) {
  const double elapsed = now - c.refilledAt;
  c.tokens = std::min(limits_.messageBurst, c.tokens + elapsed * limits_.messagesPerSecond);
  c.byteTokens = std::min(limits_.byteBurst, c.byteTokens + elapsed * limits_.bytesPerSecond);
  c.refilledAt = now;
  const auto size = static_cast<double>(bytes);
  if (c.tokens >= 1.0 && c.byteTokens >= size) {
    c.tokens -= 1.0;
    c.byteTokens -= size;
    return true;
  }
  ++c.rateRefused;
  // One error and one log line per second at most: the flood itself must not flood.
  if (now - c.rateErrorAt >= 1.0) {
    c.rateErrorAt = now;
    log_->warn("[{}] connection {} (actor {}): over {} messages or {} bytes per second, {} refused", region_, c.id,
               c.actor, limits_.messagesPerSecond, limits_.bytesPerSecond, c.rateRefused);
    event_.type = EventType::Error;
    event_.code = ErrorCode::RateLimited;
    event_.text = "too many messages or bytes: the limits are per second";
    event_.viewId = kNoView;
    sendTo(c.id, event_);
  }
  return false;
}

// A bucket of its own, refilled only when a creation gets this far; the elapsed time makes up for
// the gap.
bool RoomService::allowRoomCreation(Connection& c, double now) {
  c.roomTokens = std::min(limits_.roomBurst, c.roomTokens + (now - c.roomsRefilledAt) * limits_.roomsPerSecond);
  c.roomsRefilledAt = now;
  if (c.roomTokens < 1.0) return false;
  c.roomTokens -= 1.0;
  return true;
}

// Answers with a general Error event and leaves the connection open; viewId names the object the
// refusal is about. It overwrites the shared event and bytes, so a handler calls it only when it
// has finished with both.
void RoomService::refuse(Connection& c, ErrorCode code, std::string text, int viewId) {
  log_->warn("[{}] connection {} (actor {}): refused: {}", region_, c.id, c.actor, text);
  event_.type = EventType::Error;
  event_.code = code;
  event_.text = text;
  event_.viewId = viewId;
  sendTo(c.id, event_);
}

void RoomService::fail(Connection& c, EventType type, ErrorCode code, std::string text) {
  log_->info("[{}] connection {}: {}: {}", region_, c.id, eventTypeName(type), text);
  event_.type = type;
  event_.code = code;
  event_.text = text;
  event_.viewId = kNoView;
  sendTo(c.id, event_);
}

// A refused connect leaves `connected` false, so the client may try again on the same connection,
// with another nickname for example. An empty user id becomes one made from the connection id,
// such as "connection-7".
void RoomService::connect(Connection& c, const Request& q, double now) {
  if (c.connected) return refuse(c, ErrorCode::BadRequest, "already connected");
  if (q.protocol != kRoomProtocolVersion) {
    return refuse(c, ErrorCode::VersionMismatch,
                  "protocol " + std::to_string(q.protocol) + " is not served; this service speaks " +
                      std::to_string(kRoomProtocolVersion));
  }
  if (std::string why = nameRefusal("the nickname", q.nickname, true); !why.empty()) {
    return refuse(c, ErrorCode::BadRequest, why);
  }
  if (!validText(q.userId, true)) return refuse(c, ErrorCode::BadRequest, "the user id has control characters");
  c.connected = true;
  c.userId = q.userId.empty() ? "connection-" + std::to_string(c.id) : std::string(q.userId);
  c.nickname = q.nickname;
  event_.type = EventType::Connected;
  event_.serverTime = now;
  sendTo(c.id, event_);
}

void RoomService::joinLobby(Connection& c) {
  if (c.room != nullptr) return refuse(c, ErrorCode::BadRequest, "leave the room first");
  // Joining twice does nothing, so the full list is sent once per stay.
  if (!lobby_.insert(c.id).second) return;
  event_.type = EventType::JoinedLobby;
  sendTo(c.id, event_);
  // The list goes in parts of at most kMaxRoomsPerEvent, visible rooms only.
  event_.type = EventType::RoomList;
  event_.rooms.clear();
  // With a limit of N and 2N + 3 visible rooms, three events go out with N, N and 3 rooms; with no
  // visible room none does.
  auto flush = [&] {
    sendTo(c.id, event_);
    event_.rooms.clear();
  };
  for (const auto& [name, room] : rooms_) {
    if (!room->visible()) continue;
    event_.rooms.push_back({room->name(), static_cast<std::uint8_t>(room->activeCount()),
                            static_cast<std::uint8_t>(room->maxPlayers()), room->open(), true, false});
    if (event_.rooms.size() == WireLimits::kMaxRoomsPerEvent) flush();
  }
  if (!event_.rooms.empty()) flush();
}

// Builds the room outside rooms_ and places it there only after the checks, so a refusal on the
// way simply drops it. Failures come back as CreateRoomFailed.
void RoomService::createRoom(Connection& c, const Request& q, double now) {
  if (c.room != nullptr) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::BadRequest, "already in a room");
  }
  if (std::string why = nameRefusal("the room name", q.roomName, false); !why.empty()) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::BadRequest, why);
  }
  if (std::string why = nameRefusal("the nickname", q.nickname, true); !why.empty()) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::BadRequest, why);
  }
  const std::string name(q.roomName);
  if (rooms_.count(name) != 0) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::RoomExists, "A room with this name already exists");
  }
  if (rooms_.size() >= limits_.maxRooms) {
    log_->warn("[{}] room limit of {} reached", region_, limits_.maxRooms);
    return fail(c, EventType::CreateRoomFailed, ErrorCode::TooMany,
                "The service holds as many rooms as it can; try again later");
  }
  // Zero or less asks for the service's maximum and more is cut to it: with a maximum of 20, both
  // 0 and 50 give 20, and 4 stays 4.
  const int maxPlayers =
      q.maxPlayers <= 0 ? limits_.maxPlayersPerRoom : std::min(q.maxPlayers, limits_.maxPlayersPerRoom);
  const int ttl = std::clamp(q.playerTtlMs, 0, limits_.maxPlayerTtlMs);
  auto room = std::make_unique<Room>(
      name, RoomSettings{.maxPlayers = maxPlayers, .visible = q.visible, .open = q.open, .playerTtlMs = ttl},
      &buffered_);
  room->mergeProperties(room->props(), q.roomProps, changed_);
  if (!propertiesFit(room->props(), limits_.maxRoomPropertyBytes, c, EventType::CreateRoomFailed, "a room's")) return;
  RoomPlayer p;
  p.nickname = q.nickname;
  p.connection = c.id;
  room->mergeProperties(p.props, q.playerProps, changed_);
  if (!propertiesFit(p.props, limits_.maxPlayerPropertyBytes, c, EventType::CreateRoomFailed, "a player's")) return;
  // Encoded only to see that it fits, with the room still empty and `p` without its number or
  // token.
  if (Status s = encodeJoinedRoom(*room, p); !s) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::TooMany, "the room's state is too large: " + s.error());
  }
  // Checked last, so that a refused request costs no creation.
  if (!allowRoomCreation(c, now)) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::RateLimited, "too many rooms created; try again later");
  }
  // The claim comes last because nothing after it refuses the request: a claimed name gets its
  // room, and with it the release in removeRoomIfEmpty.
  if (directory_ != nullptr) {
    switch (directory_->claim(region_, name)) {
      case RoomClaim::Claimed:
        break;
      case RoomClaim::Taken:
        return fail(c, EventType::CreateRoomFailed, ErrorCode::RoomExists, "A room with this name already exists");
      case RoomClaim::Unavailable:
        log_->warn("[{}] the room directory cannot be reached: room '{}' not created", region_, name);
        return fail(c, EventType::CreateRoomFailed, ErrorCode::TooMany,
                    "The room directory cannot be reached; try again later");
    }
  }
  Room& r = *room;
  rooms_.emplace(name, std::move(room));
  p.rejoinToken = newToken();
  RoomPlayer& added = r.addPlayer(std::move(p));
  // Elected before enter, which then sees no change: the creator learns from JoinedRoom that it is
  // master, and no MasterSwitched follows.
  r.electMaster();
  enter(c, r, added, false);
}

void RoomService::joinRoom(Connection& c, const Request& q, double now) {
  (void)now;
  if (c.room != nullptr) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::BadRequest, "already in a room");
  }
  if (std::string why = nameRefusal("the nickname", q.nickname, true); !why.empty()) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::BadRequest, why);
  }
  auto it = rooms_.find(std::string(q.roomName));
  if (it == rooms_.end()) {
    // The client is told where the room is and has to join there itself; this connection stays as
    // it is.
    if (directory_ != nullptr) {
      if (const std::string holder = directory_->holderElsewhere(region_, q.roomName); !holder.empty()) {
        event_.type = EventType::RoomElsewhere;
        event_.roomName = q.roomName;
        event_.text = holder;
        return sendTo(c.id, event_);
      }
    }
    return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomNotFound, "Room not found");
  }
  Room& r = *it->second;
  // The place as it would be; the room changes only once it is known to fit.
  RoomPlayer p;
  // A token counts only while its place is inactive; if that player is still active, the join is
  // treated as a new one. A returning player skips the closed, full and actor number checks,
  // because its place was counted all along. With maxPlayers 4, three active players and one
  // inactive, a newcomer is refused as full while the holder of the fourth place gets in.
  RoomPlayer* place = q.rejoinToken != 0 ? r.playerByToken(q.rejoinToken) : nullptr;
  if (place != nullptr && place->inactive) {
    p = *place;
    p.inactive = false;
  } else {
    place = nullptr;
    if (!r.open()) {
      return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomClosed, "Room is closed");
    }
    if (static_cast<int>(r.players().size()) >= r.maxPlayers()) {
      return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomFull, "Room is full");
    }
    if (r.nextActor() > limits_.lastActorNumber) {
      return fail(c, EventType::JoinRoomFailed, ErrorCode::TooMany, "the room has used all its actor numbers");
    }
    p.actor = r.nextActor();
  }
  p.nickname = q.nickname;
  p.connection = c.id;
  // For a returning player the properties sent now are laid over those it left behind.
  r.mergeProperties(p.props, q.playerProps, changed_);
  if (!propertiesFit(p.props, limits_.maxPlayerPropertyBytes, c, EventType::JoinRoomFailed, "a player's")) return;
  if (Status s = encodeJoinedRoom(r, p); !s) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::TooMany, "the room's state is too large: " + s.error());
  }
  // Nothing has touched the player list since the lookup, so `place` still points to the same
  // entry. Its actor number and token came along in the copy.
  if (place != nullptr) {
    *place = std::move(p);
    return enter(c, r, *place, true);
  }
  p.rejoinToken = newToken();
  enter(c, r, r.addPlayer(std::move(p)), false);
}

// Measures the whole merged set, not just the changes. Requests on a room already entered are
// answered with Error, create and join with their own failure event.
bool RoomService::propertiesFit(const Properties& props, std::size_t limit, Connection& c, EventType failure,
                                std::string_view whose) {
  if (propertyBytes(props) <= limit) return true;
  const std::string text = std::string(whose) + " properties hold at most " + std::to_string(limit) + " bytes";
  if (failure == EventType::Error) {
    refuse(c, ErrorCode::TooMany, text);
  } else {
    fail(c, failure, ErrorCode::TooMany, text);
  }
  return false;
}

// Fills event_ and bytes_ with the room as `p` will see it, whether or not `p` is in it yet. In a
// room of actors 1 and 2, a new 3 gives three entries; a returning 2 gives two, with `p` standing
// in for the stored inactive one. Create and join call it as a trial, enter for the real message.
Status RoomService::encodeJoinedRoom(const Room& r, const RoomPlayer& p) {
  event_.type = EventType::JoinedRoom;
  event_.roomName = r.name();
  event_.actor = p.actor;
  event_.rejoinToken = p.rejoinToken;
  event_.masterActor = r.master();
  event_.maxPlayers = r.maxPlayers();
  event_.open = r.open();
  event_.visible = r.visible();
  event_.playerTtlMs = r.playerTtlMs();
  event_.scene = r.scene();
  copyProps(r.props(), event_.roomProps);
  // The room's players with `p` in its place, or after them when it is new.
  const auto& players = r.players();
  const bool present = std::any_of(players.begin(), players.end(), [&](const auto& o) { return o.actor == p.actor; });
  event_.players.resize(players.size() + (present ? 0 : 1));
  for (std::size_t i = 0; i < players.size(); ++i) {
    fillPlayer(players[i].actor == p.actor ? p : players[i], event_.players[i]);
  }
  if (!present) fillPlayer(p, event_.players.back());
  return encodeEvent(event_, bytes_);
}

// The order matters to the clients: JoinedRoom first, then the buffered events, then the others
// hear of the player. The master is elected before encoding so that JoinedRoom already names the
// right one, as when a player comes back to a room where everybody was inactive. The lobby is left
// without a LeftLobby event.
void RoomService::enter(Connection& c, Room& r, RoomPlayer& p, bool rejoined) {
  lobby_.erase(c.id);
  c.room = &r;
  c.actor = p.actor;
  c.nickname = p.nickname;
  const bool masterChanged = r.electMaster();

  // Checked to fit before the room changed; the numbers filled in since keep the size.
  if (Status s = encodeJoinedRoom(r, p); s) {
    sink_.deliver(c.id, bytes_);
  } else {
    log_->error("[{}] could not encode JoinedRoom: {}", region_, s.error());
  }

  // What the room kept, in the order it was sent, before any live traffic.
  for (const BufferedEvent& b : r.buffered()) {
    if (b.sender == p.actor && !b.reachesSender) continue;
    sink_.deliver(c.id, b.bytes);
  }

  event_.type = EventType::PlayerEntered;
  event_.players.resize(1);
  fillPlayer(p, event_.players[0]);
  sendToRoom(r, event_, p.actor);
  if (masterChanged) announceMaster(r);
  listRoom(r, false);
  log_->debug("[{}] actor {} {} room '{}'", region_, p.actor, rejoined ? "rejoined" : "joined", r.name());
}

// The place is marked inactive or removed before the relays, so the leaving client gets LeftRoom
// and none of the room events that follow. The last call may destroy `r`, so nothing may use it
// afterwards.
void RoomService::leaveRoom(Connection& c, bool becomeInactive, double now) {
  Room& r = *c.room;
  const ActorNumber actor = c.actor;
  c.room = nullptr;
  c.actor = kNoActor;
  RoomPlayer* p = r.player(actor);
  const bool keepPlace = becomeInactive && r.playerTtlMs() > 0 && p != nullptr;
  if (keepPlace) {
    p->inactive = true;
    p->connection = kNoConnection;
    p->expiresAt = now + r.playerTtlMs() / 1000.0;
    // Held by room name and token rather than by pointer, as either may be gone when the time
    // comes. Leaving at second 10 with a time to live of 60000 ms gives an entry for second 70,
    // and std::greater keeps the earliest entry at the front, where expire looks.
    expiries_.push_back({p->expiresAt, r.name(), p->rejoinToken});
    std::push_heap(expiries_.begin(), expiries_.end(), std::greater<>{});
  } else {
    r.removePlayer(actor);
  }
  if (c.id != kNoConnection) {
    event_.type = EventType::LeftRoom;
    sendTo(c.id, event_);
  }
  // A leaving player's objects go on every client, with what was buffered for them.
  r.objectsOf(actor, ids_);
  for (int id : ids_) destroyObject(r, id, kNoActor);
  event_.type = EventType::PlayerLeft;
  event_.actor = actor;
  event_.becomeInactive = keepPlace;
  sendToRoom(r, event_);
  if (r.electMaster()) announceMaster(r);
  listRoom(r, false);
  removeRoomIfEmpty(r);
}

void RoomService::expire(double now) {
  while (!expiries_.empty() && expiries_.front().at <= now) {
    std::pop_heap(expiries_.begin(), expiries_.end(), std::greater<>{});
    Expiry e = std::move(expiries_.back());
    expiries_.pop_back();
    auto it = rooms_.find(e.room);
    if (it == rooms_.end()) continue;
    Room& r = *it->second;
    RoomPlayer* p = r.playerByToken(e.token);
    // The entry may be out of date. A player who left at 10 with 60 seconds to live, came back at
    // 20 and left again at 30 has entries for 70 and 90 under one token; at 70 its expiresAt is
    // 90, so the place stays until the second entry.
    if (p == nullptr || !p->inactive || p->expiresAt > now) continue;
    r.removePlayer(p->actor);
    listRoom(r, false);
    removeRoomIfEmpty(r);
  }
}

// Inactive places count as players, so a room whose players may all still come back stays. The
// list entry and the release need the room's name and therefore come before the erase, which
// destroys `r`.
void RoomService::removeRoomIfEmpty(Room& r) {
  if (!r.players().empty()) return;
  listRoom(r, true);
  if (directory_ != nullptr) directory_->release(region_, r.name());
  rooms_.erase(r.name());
}

void RoomService::announceMaster(Room& r) {
  event_.type = EventType::MasterSwitched;
  event_.masterActor = r.master();
  sendToRoom(r, event_);
}

void RoomService::listRoom(const Room& r, bool removed) {
  if (lobby_.empty()) return;
  event_.type = EventType::RoomList;
  event_.rooms.clear();
  event_.rooms.push_back({r.name(), static_cast<std::uint8_t>(r.activeCount()),
                          static_cast<std::uint8_t>(r.maxPlayers()), r.open(), r.visible(), removed});
  if (Status s = encodeEvent(event_, bytes_); !s) return;
  for (ConnectionId id : lobby_) sink_.deliver(id, bytes_);
}

// Kept on the connection outside a room too. Inside one the others are told but not the sender,
// who knows its own change.
void RoomService::setNickname(Connection& c, const Request& q) {
  if (std::string why = nameRefusal("the nickname", q.nickname, true); !why.empty()) {
    return refuse(c, ErrorCode::BadRequest, why);
  }
  c.nickname = q.nickname;
  if (c.room == nullptr) return;
  if (RoomPlayer* p = c.room->player(c.actor)) p->nickname = q.nickname;
  event_.type = EventType::NicknameChanged;
  event_.actor = c.actor;
  event_.nickname = c.nickname;
  sendToRoom(*c.room, event_, c.actor);
}

void RoomService::setRoomProperties(Connection& c, const Request& q) {
  Room& r = *c.room;
  if (c.actor != r.master()) {
    return refuse(c, ErrorCode::NotAllowed, "only the master client sets room properties");
  }
  // Merged into a copy, so a refusal leaves the room's properties as they were. The limits apply
  // to the merged result, so small changes cannot add up past them.
  Properties next = r.props();
  r.mergeProperties(next, q.roomProps, changed_);
  if (next.size() > WireLimits::kMaxProperties) {
    return refuse(c, ErrorCode::TooMany, "a room holds at most 32 properties");
  }
  if (!propertiesFit(next, limits_.maxRoomPropertyBytes, c, EventType::Error, "a room's")) return;
  if (changed_.empty()) return;
  // Moving a map keeps its nodes in place, so the changed entries still view valid keys.
  r.props() = std::move(next);
  event_.type = EventType::RoomPropertiesChanged;
  event_.roomProps.assign(changed_.begin(), changed_.end());
  sendToRoom(r, event_);
}

void RoomService::setRoomFlags(Connection& c, const Request& q) {
  Room& r = *c.room;
  if (c.actor != r.master()) {
    return refuse(c, ErrorCode::NotAllowed, "only the master client opens or hides the room");
  }
  if (r.open() == q.open && r.visible() == q.visible) return;
  const bool wasVisible = r.visible();
  r.setFlags(q.open, q.visible);
  event_.type = EventType::RoomFlagsChanged;
  event_.open = q.open;
  event_.visible = q.visible;
  sendToRoom(r, event_);
  // A room hidden before and after is of no interest to the lobby; one just hidden still is, so
  // that the clients learn of it.
  if (wasVisible || r.visible()) listRoom(r, false);
}

void RoomService::setPlayerProperties(Connection& c, const Request& q) {
  Room& r = *c.room;
  if (q.actor != c.actor) {
    return refuse(c, ErrorCode::NotAllowed,
                  "actor " + std::to_string(c.actor) + " may set only its own properties, not " + "those of actor " +
                      std::to_string(q.actor));
  }
  // Found because a connection in a room has an active place there. As with room properties, the
  // changes go into a copy that replaces the original once it is within the limits.
  RoomPlayer* p = r.player(c.actor);
  Properties next = p->props;
  r.mergeProperties(next, q.playerProps, changed_);
  if (next.size() > WireLimits::kMaxProperties) {
    return refuse(c, ErrorCode::TooMany, "a player holds at most 32 properties");
  }
  if (!propertiesFit(next, limits_.maxPlayerPropertyBytes, c, EventType::Error, "a player's")) return;
  if (changed_.empty()) return;
  p->props = std::move(next);
  event_.type = EventType::PlayerPropertiesChanged;
  event_.actor = c.actor;
  event_.playerProps.assign(changed_.begin(), changed_.end());
  sendToRoom(r, event_);
}

// Relays a named message and, for buffered targets, keeps the same bytes for late joiners. The
// budget is checked before anything is sent, so a message refused for it reaches nobody rather
// than only those present.
void RoomService::rpc(Connection& c, const Request& q, double now) {
  Room& r = *c.room;
  const bool buffered = isBuffered(q.target);
  // Buffered events hang on the object's first view id, so that removeObject takes them along: a
  // message on an object's second view is filed under its first. Scene views stand for themselves.
  int objectId = kNoView;
  if (buffered) {
    if (isSceneViewId(q.viewId)) {
      objectId = q.viewId;
    } else if (const RoomObject* o = r.objectOfView(q.viewId)) {
      objectId = o->firstViewId;
    }
  }
  event_.type = EventType::Rpc;
  event_.actor = c.actor;
  event_.serverTime = now;
  event_.viewId = q.viewId;
  event_.name = q.name;
  event_.target = q.target;
  event_.scene = q.scene;
  event_.args.assign(q.args.begin(), q.args.end());
  if (Status s = encodeEvent(event_, bytes_); !s) return refuse(c, ErrorCode::BadRequest, s.error());
  if (buffered && objectId != kNoView) {
    if (std::string_view full = bufferRefusal(c, r, bytes_.size()); !full.empty()) {
      return refuse(c, ErrorCode::TooMany, std::string(full) + "; '" + std::string(q.name) + "' was not sent");
    }
  }
  sendBytesToRoom(r, bytes_, reachesSender(q.target) ? kNoActor : c.actor);
  // A buffered message on an object that is gone already has nobody to wait for it.
  if (buffered && objectId != kNoView) {
    r.buffer({objectId, c.actor, reachesSender(q.target), bytes_});
  }
}

// Checks three budgets: the sender's share, the room's total and the service's bytes. Players
// other than the master must leave one full share of the room free. With 100 messages per sender
// and 500 per room, for example, they are refused once the room holds 400, while the master may go
// on to 500 within its own share.
std::string_view RoomService::bufferRefusal(const Connection& c, const Room& r, std::size_t bytes) const {
  const BufferTally mine = r.bufferedBy(c.actor);
  if (mine.messages + 1 > limits_.maxBufferedPerSender || mine.bytes + bytes > limits_.maxBufferedBytesPerSender) {
    return "this player's share of the room's buffered messages is full";
  }
  // The master's share stays free whatever the others buffered.
  const bool master = c.actor == r.master();
  const std::size_t spareMessages = master ? 0 : limits_.maxBufferedPerSender;
  const std::size_t spareBytes = master ? 0 : limits_.maxBufferedBytesPerSender;
  const BufferTally& room = r.bufferedMessages();
  if (room.messages + 1 + spareMessages > limits_.maxBufferedPerRoom ||
      room.bytes + bytes + spareBytes > limits_.maxBufferedBytesPerRoom) {
    return "the room's buffered messages are full";
  }
  if (buffered_.bytes + bytes > limits_.maxBufferedBytes)
    return "the service holds as many buffered messages as it can";
  return {};
}

void RoomService::instantiate(Connection& c, const Request& q, double now) {
  Room& r = *c.room;
  const int first = q.firstViewId;
  const int count = q.viewCount;
  if (count < 1 || count > static_cast<int>(WireLimits::kMaxViewsPerObject)) {
    return refuse(c, ErrorCode::BadRequest, "an object has 1 to 16 network views", first);
  }
  // Owner first, offset by remainder: a product or difference of a forged id could overflow.
  const int offset = first % kViewIdsPerActor;
  // If an actor had 1000 ids, offsets 1 to 999 would be usable: two views from offset 998 end at
  // 999 and fit, two from 999 would reach 1000 and are refused. A negative id leaves a remainder
  // below 1 and fails too.
  if (viewIdOwner(first) != c.actor || offset < 1 || offset + count - 1 >= kViewIdsPerActor) {
    return refuse(c, ErrorCode::NotAllowed,
                  "view ids " + std::to_string(first) + ".. are not in the range of actor " + std::to_string(c.actor),
                  first);
  }
  if (!r.viewsFree(first, count)) {
    return refuse(c, ErrorCode::BadRequest, "view id " + std::to_string(first) + " is in use", first);
  }
  if (!validResourcePath(q.path)) {
    return refuse(c, ErrorCode::BadRequest, "'" + std::string(q.path) + "' is not a resource path", first);
  }
  if (r.objectCount() >= limits_.maxObjectsPerRoom) {
    return refuse(c, ErrorCode::TooMany, "the room holds as many objects as it can", first);
  }
  r.addObject({first, count, c.actor, q.scene});
  event_.type = EventType::Instantiate;
  event_.actor = c.actor;
  event_.serverTime = now;
  event_.path = q.path;
  event_.firstViewId = first;
  event_.viewCount = count;
  event_.position = q.position;
  event_.rotation = q.rotation;
  event_.scene = q.scene;
  if (Status s = encodeEvent(event_, bytes_); !s) return refuse(c, ErrorCode::BadRequest, s.error(), first);
  sendBytesToRoom(r, bytes_, c.actor);  // the sender built its copy already
  // Stored as a spawn, outside the message budgets, and marked not to reach the sender, so enter
  // passes over it for the same actor number.
  r.buffer({first, c.actor, false, bytes_, true});
}

void RoomService::destroy(Connection& c, const Request& q) {
  Room& r = *c.room;
  // The id may be that of any view of the object; the lookup leads to the first one, by which the
  // object is stored.
  const RoomObject* o = r.objectOfView(q.firstViewId);
  // Destroying what is already gone is a benign race (two clients removing one duplicate).
  if (o == nullptr) return;
  if (o->owner != c.actor && c.actor != r.master()) {
    return refuse(c, ErrorCode::NotAllowed,
                  "only the owner or the master destroys the object of views " + std::to_string(o->firstViewId) + "..");
  }
  destroyObject(r, o->firstViewId, c.actor);
}

// The room forgets the object and its buffered events before the clients are told, so whoever
// joins later gets neither the spawn nor its messages.
void RoomService::destroyObject(Room& r, int firstViewId, ActorNumber except) {
  r.removeObject(firstViewId);
  event_.type = EventType::Destroy;
  event_.firstViewId = firstViewId;
  sendToRoom(r, event_, except);
}

// Filters the entries instead of refusing the whole packet: views of spawned objects need their
// owner, scene views the master. With three entries of which one is foreign, two are relayed and
// the sender gets a single error for the third. The error comes last because it overwrites the
// event being relayed. Nothing is buffered, so a late joiner waits for the next update.
void RoomService::sync(Connection& c, const Request& q) {
  Room& r = *c.room;
  event_.type = EventType::Sync;
  event_.actor = c.actor;
  event_.scene = q.scene;
  event_.sync.clear();
  int refused = 0;
  for (const SyncEntry& s : q.sync) {
    const bool owned = isSceneViewId(s.viewId) ? c.actor == r.master() : [&] {
      const RoomObject* o = r.objectOfView(s.viewId);
      return o != nullptr && o->owner == c.actor;
    }();
    if (owned) {
      event_.sync.push_back(s);
    } else {
      ++refused;
    }
  }
  if (!event_.sync.empty()) {
    if (Status s = encodeEvent(event_, bytes_); s) sendBytesToRoom(r, bytes_, c.actor);
  }
  if (refused > 0) {
    refuse(c, ErrorCode::NotAllowed,
           std::to_string(refused) + " synchronised views are not owned by actor " + std::to_string(c.actor));
  }
}

void RoomService::loadScene(Connection& c, const Request& q) {
  Room& r = *c.room;
  if (c.actor != r.master()) {
    return refuse(c, ErrorCode::NotAllowed, "only the master client loads scenes for the room");
  }
  r.setScene(q.scene);
  // Objects of the scene left behind are gone on every client that follows.
  r.objectsNotIn(q.scene, ids_);
  // No Destroy events go out; SceneChanged is what tells the clients. Objects already spawned for
  // the new scene stay.
  for (int id : ids_) r.removeObject(id);
  event_.type = EventType::SceneChanged;
  event_.scene = q.scene;
  sendToRoom(r, event_, c.actor);
}

void RoomService::fillPlayer(const RoomPlayer& p, PlayerEntry& out) const {
  out.actor = p.actor;
  out.nickname = p.nickname;
  out.inactive = p.inactive;
  copyProps(p.props, out.props);
}

// Encodes into the shared buffer, so bytes from an earlier encoding are lost after this call. An
// event that cannot be encoded is logged and not sent.
void RoomService::sendTo(ConnectionId to, const Event& event) {
  if (Status s = encodeEvent(event, bytes_); !s) {
    log_->error("[{}] could not encode {}: {}", region_, eventTypeName(event.type), s.error());
    return;
  }
  sink_.deliver(to, bytes_);
}

void RoomService::sendToRoom(const Room& r, const Event& event, ActorNumber except) {
  if (Status s = encodeEvent(event, bytes_); !s) {
    log_->error("[{}] could not encode {}: {}", region_, eventTypeName(event.type), s.error());
    return;
  }
  sendBytesToRoom(r, bytes_, except);
}

// The bytes go out as they are to the active players other than `except`; inactive places have no
// connection. The sink gets one list of receivers, and no call when that list is empty.
void RoomService::sendBytesToRoom(const Room& r, std::span<const std::uint8_t> bytes, ActorNumber except) {
  receivers_.clear();
  for (const RoomPlayer& p : r.players()) {
    if (!p.inactive && p.actor != except) receivers_.push_back(p.connection);
  }
  if (!receivers_.empty()) sink_.broadcast(receivers_, bytes);
}

std::uint64_t RoomService::newToken() const {
  std::uint64_t t = 0;
  while (t == 0) t = osRandom64();  // 0 asks for a new place
  return t;
}

}  // namespace skirmish
