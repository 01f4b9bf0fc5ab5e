#include "platform/realtime/room_service.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "platform/realtime/codec.h"

namespace skirmish {

struct RoomService::Connection {
  ConnectionId id = kNoConnection;
  bool connected = false;
  std::string userId;
  std::string nickname;
  Room* room = nullptr;
  ActorNumber actor = kNoActor;
  double tokens = 0.0;
  double refilledAt = 0.0;
  double rateErrorAt = -1.0e9;
  std::uint64_t rateRefused = 0;
};

namespace {

bool validText(std::string_view s, bool allowEmpty) {
  if (s.empty()) return allowEmpty;
  return std::none_of(s.begin(), s.end(), [](char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return u < 0x20 || u == 0x7f;
  });
}

// Template paths as the assets folder names them: segments joined by "/", none empty,
// none "." or "..", no backslashes or control characters.
bool validResourcePath(std::string_view path) {
  if (!validText(path, false) || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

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
    : region_(std::move(region)),
      sink_(sink),
      limits_(limits),
      log_(log ? std::move(log) : spdlog::default_logger()),
      tokens_(std::random_device{}()) {}

RoomService::~RoomService() = default;

const Room* RoomService::room(std::string_view name) const {
  auto it = rooms_.find(std::string(name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomService::open(ConnectionId id, double now) {
  auto c = std::make_unique<Connection>();
  c->id = id;
  c->tokens = limits_.messageBurst;
  c->refilledAt = now;
  connections_[id] = std::move(c);
}

void RoomService::close(ConnectionId id, double now) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  if (it->second->room != nullptr) leaveRoom(*it->second, true, now);
  lobby_.erase(id);
  connections_.erase(it);
}

void RoomService::receive(ConnectionId id, std::span<const std::uint8_t> packet, double now) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  if (Status s = decodeRequest(packet, request_); !s) {
    log_->warn("[{}] connection {}: refused a malformed request: {}", region_, id, s.error());
    refuse(*it->second, ErrorCode::BadRequest, s.error());
    return;
  }
  handle(id, request_, now);
}

void RoomService::handle(ConnectionId id, const Request& q, double now) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  if (!allowRate(c, now)) return;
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

bool RoomService::allowRate(Connection& c, double now) {
  c.tokens = std::min(limits_.messageBurst, c.tokens + (now - c.refilledAt) * limits_.messagesPerSecond);
  c.refilledAt = now;
  if (c.tokens >= 1.0) {
    c.tokens -= 1.0;
    return true;
  }
  ++c.rateRefused;
  // One error and one log line per second at most: the flood itself must not flood.
  if (now - c.rateErrorAt >= 1.0) {
    c.rateErrorAt = now;
    log_->warn("[{}] connection {} (actor {}): over {} messages per second, {} refused", region_, c.id, c.actor,
               limits_.messagesPerSecond, c.rateRefused);
    event_.type = EventType::Error;
    event_.code = ErrorCode::RateLimited;
    event_.text = "too many messages: the limit is per second";
    event_.viewId = kNoView;
    sendTo(c.id, event_);
  }
  return false;
}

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

void RoomService::connect(Connection& c, const Request& q, double now) {
  if (c.connected) return refuse(c, ErrorCode::BadRequest, "already connected");
  if (q.protocol != kRoomProtocolVersion) {
    return refuse(c, ErrorCode::VersionMismatch,
                  "protocol " + std::to_string(q.protocol) + " is not served; this service speaks " +
                      std::to_string(kRoomProtocolVersion));
  }
  if (!validText(q.nickname, true) || !validText(q.userId, true)) {
    return refuse(c, ErrorCode::BadRequest, "the nickname or user id has control characters");
  }
  c.connected = true;
  c.userId = q.userId.empty() ? "connection-" + std::to_string(c.id) : std::string(q.userId);
  c.nickname = q.nickname;
  event_.type = EventType::Connected;
  event_.serverTime = now;
  sendTo(c.id, event_);
}

void RoomService::joinLobby(Connection& c) {
  if (c.room != nullptr) return refuse(c, ErrorCode::BadRequest, "leave the room first");
  if (!lobby_.insert(c.id).second) return;
  event_.type = EventType::JoinedLobby;
  sendTo(c.id, event_);
  // The list goes in parts of at most kMaxRoomsPerEvent, visible rooms only.
  event_.type = EventType::RoomList;
  event_.rooms.clear();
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

void RoomService::createRoom(Connection& c, const Request& q, double now) {
  if (c.room != nullptr) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::BadRequest, "already in a room");
  }
  if (!validText(q.roomName, false)) {
    return fail(c, EventType::CreateRoomFailed, ErrorCode::BadRequest,
                "a room name must not be empty or hold control characters");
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
  const int maxPlayers =
      q.maxPlayers <= 0 ? limits_.maxPlayersPerRoom : std::min(q.maxPlayers, limits_.maxPlayersPerRoom);
  const int ttl = std::clamp(q.playerTtlMs, 0, limits_.maxPlayerTtlMs);
  auto room = std::make_unique<Room>(
      name, RoomSettings{.maxPlayers = maxPlayers, .visible = q.visible, .open = q.open, .playerTtlMs = ttl});
  room->mergeProperties(room->props(), q.roomProps, changed_);
  Room& r = *room;
  rooms_.emplace(name, std::move(room));
  (void)now;
  RoomPlayer& p = r.addPlayer(std::string(q.nickname), c.id, newToken());
  r.mergeProperties(p.props, q.playerProps, changed_);
  r.electMaster();
  enter(c, r, p, false);
}

void RoomService::joinRoom(Connection& c, const Request& q, double now) {
  (void)now;
  if (c.room != nullptr) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::BadRequest, "already in a room");
  }
  auto it = rooms_.find(std::string(q.roomName));
  if (it == rooms_.end()) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomNotFound, "Room not found");
  }
  Room& r = *it->second;
  if (q.rejoinToken != 0) {
    if (RoomPlayer* p = r.playerByToken(q.rejoinToken); p != nullptr && p->inactive) {
      p->inactive = false;
      p->connection = c.id;
      p->nickname = q.nickname;
      r.mergeProperties(p->props, q.playerProps, changed_);
      return enter(c, r, *p, true);
    }
  }
  if (!r.open()) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomClosed, "Room is closed");
  }
  if (static_cast<int>(r.players().size()) >= r.maxPlayers()) {
    return fail(c, EventType::JoinRoomFailed, ErrorCode::RoomFull, "Room is full");
  }
  RoomPlayer& p = r.addPlayer(std::string(q.nickname), c.id, newToken());
  r.mergeProperties(p.props, q.playerProps, changed_);
  enter(c, r, p, false);
}

void RoomService::enter(Connection& c, Room& r, RoomPlayer& p, bool rejoined) {
  lobby_.erase(c.id);
  c.room = &r;
  c.actor = p.actor;
  c.nickname = p.nickname;
  const bool masterChanged = r.electMaster();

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
  event_.players.resize(r.players().size());
  for (std::size_t i = 0; i < r.players().size(); ++i) fillPlayer(r.players()[i], event_.players[i]);
  sendTo(c.id, event_);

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
    expiries_.push_back({p->expiresAt, r.name(), p->rejoinToken});
    std::push_heap(expiries_.begin(), expiries_.end(), std::greater<>{});
  } else {
    r.removePlayer(actor);
  }
  if (connections_.count(c.id) != 0) {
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
    if (p == nullptr || !p->inactive || p->expiresAt > now) continue;
    r.removePlayer(p->actor);
    listRoom(r, false);
    removeRoomIfEmpty(r);
  }
}

void RoomService::removeRoomIfEmpty(Room& r) {
  if (!r.players().empty()) return;
  listRoom(r, true);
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

void RoomService::setNickname(Connection& c, const Request& q) {
  if (!validText(q.nickname, true)) {
    return refuse(c, ErrorCode::BadRequest, "the nickname has control characters");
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
  Properties next = r.props();
  r.mergeProperties(next, q.roomProps, changed_);
  if (next.size() > WireLimits::kMaxProperties) {
    return refuse(c, ErrorCode::TooMany, "a room holds at most 32 properties");
  }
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
  if (wasVisible || r.visible()) listRoom(r, false);
}

void RoomService::setPlayerProperties(Connection& c, const Request& q) {
  Room& r = *c.room;
  if (q.actor != c.actor) {
    return refuse(c, ErrorCode::NotAllowed,
                  "actor " + std::to_string(c.actor) + " may set only its own properties, not " + "those of actor " +
                      std::to_string(q.actor));
  }
  RoomPlayer* p = r.player(c.actor);
  Properties next = p->props;
  r.mergeProperties(next, q.playerProps, changed_);
  if (next.size() > WireLimits::kMaxProperties) {
    return refuse(c, ErrorCode::TooMany, "a player holds at most 32 properties");
  }
  if (changed_.empty()) return;
  p->props = std::move(next);
  event_.type = EventType::PlayerPropertiesChanged;
  event_.actor = c.actor;
  event_.playerProps.assign(changed_.begin(), changed_.end());
  sendToRoom(r, event_);
}

void RoomService::rpc(Connection& c, const Request& q, double now) {
  Room& r = *c.room;
  const bool buffered = isBuffered(q.target);
  int objectId = kNoView;
  if (buffered) {
    if (r.buffered().size() >= limits_.maxBufferedPerRoom) {
      return refuse(c, ErrorCode::TooMany,
                    "the room keeps at most " + std::to_string(limits_.maxBufferedPerRoom) + " buffered messages; '" +
                        std::string(q.name) + "' was not sent");
    }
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
  sendBytesToRoom(r, bytes_, reachesSender(q.target) ? kNoActor : c.actor);
  // A buffered message on an object that is gone already has nobody to wait for it.
  if (buffered && objectId != kNoView) {
    r.buffer({objectId, c.actor, reachesSender(q.target), bytes_});
  }
}

void RoomService::instantiate(Connection& c, const Request& q, double now) {
  Room& r = *c.room;
  const int first = q.firstViewId;
  const int count = q.viewCount;
  const int offset = first - c.actor * kViewIdsPerActor;
  if (count < 1 || count > static_cast<int>(WireLimits::kMaxViewsPerObject)) {
    return refuse(c, ErrorCode::BadRequest, "an object has 1 to 16 network views", first);
  }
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
  if (r.objectCount() >= limits_.maxObjectsPerRoom || r.buffered().size() >= limits_.maxBufferedPerRoom) {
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
  r.buffer({first, c.actor, false, bytes_});
}

void RoomService::destroy(Connection& c, const Request& q) {
  Room& r = *c.room;
  const RoomObject* o = r.objectOfView(q.firstViewId);
  // Destroying what is already gone is a benign race (two clients removing one duplicate).
  if (o == nullptr) return;
  if (o->owner != c.actor && c.actor != r.master()) {
    return refuse(c, ErrorCode::NotAllowed,
                  "only the owner or the master destroys the object of views " + std::to_string(o->firstViewId) + "..");
  }
  destroyObject(r, o->firstViewId, c.actor);
}

void RoomService::destroyObject(Room& r, int firstViewId, ActorNumber except) {
  r.removeObject(firstViewId);
  event_.type = EventType::Destroy;
  event_.firstViewId = firstViewId;
  sendToRoom(r, event_, except);
}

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

void RoomService::sendBytesToRoom(const Room& r, std::span<const std::uint8_t> bytes, ActorNumber except) {
  for (const RoomPlayer& p : r.players()) {
    if (!p.inactive && p.actor != except) sink_.deliver(p.connection, bytes);
  }
}

std::uint64_t RoomService::newToken() {
  std::uint64_t t = 0;
  while (t == 0) t = tokens_();
  return t;
}

}  // namespace skirmish
