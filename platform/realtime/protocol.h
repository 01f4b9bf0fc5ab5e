#pragma once
// The room protocol: one table of requests (client to room service) and one of events
// (room service to client), with the version and the limits in one place. The codec
// (codec.h) turns both into bytes; the in-process hub and the network transport carry
// those bytes unchanged.
//
// Decoded packets are flat structs whose text fields view the packet they came from:
// they are valid while that packet is being handled. Containers inside are cleared and
// refilled by each decode, so a long-lived Request or Event allocates only while it grows.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "common/math.h"
#include "common/types.h"
#include "platform/realtime/net_value.h"

namespace skirmish {

// 2: RoomElsewhere, the answer to a join of a room another server holds.
constexpr std::uint16_t kRoomProtocolVersion = 2;

// Sizes every packet must keep; the codec refuses anything larger.
struct WireLimits {
  static constexpr std::size_t kMaxRequestBytes = 4096;
  static constexpr std::size_t kMaxEventBytes = 65536;
  static constexpr std::size_t kMaxNameBytes = 64;     // message, key, room, nickname, user id
  static constexpr std::size_t kMaxStringBytes = 512;  // string arguments and values
  static constexpr std::size_t kMaxPathBytes = 128;    // resource paths
  static constexpr std::size_t kMaxArgs = 16;
  static constexpr std::size_t kMaxProperties = 32;
  static constexpr std::size_t kMaxViewsPerObject = 16;
  static constexpr std::size_t kMaxSyncEntries = 64;
  static constexpr std::size_t kMaxObservedValues = 4;
  static constexpr std::size_t kMaxPlayersPerEvent = 64;
  static constexpr std::size_t kMaxRoomsPerEvent = 256;  // longer room lists come in parts
};

// Actor numbers: 1 upward per room, never reused; negative outside a room.
using ActorNumber = int;
constexpr ActorNumber kNoActor = -1;

// View ids: scene views 1..999 (owned by the master client); spawned views
// owner * 1000 + 1..999, allocated by their owner.
constexpr int kViewIdsPerActor = 1000;
constexpr int kNoView = 0;
constexpr bool isSceneViewId(int viewId) { return viewId > 0 && viewId < kViewIdsPerActor; }
constexpr ActorNumber viewIdOwner(int viewId) { return viewId / kViewIdsPerActor; }
// The last actor number whose whole range of view ids is an int.
constexpr ActorNumber kMaxActorNumber = (std::numeric_limits<int>::max() - (kViewIdsPerActor - 1)) / kViewIdsPerActor;

enum class RequestType : std::uint8_t {
  Connect = 1,  // protocol, appVersion, userId, nickname
  JoinLobby = 2,
  LeaveLobby = 3,
  CreateRoom = 4,            // roomName, maxPlayers, visible, open, playerTtlMs, roomProps,
                             // nickname, playerProps
  JoinRoom = 5,              // roomName, rejoinToken (0: a new place), nickname, playerProps
  LeaveRoom = 6,             // becomeInactive
  SetNickname = 7,           // nickname
  SetRoomProperties = 8,     // roomProps
  SetRoomFlags = 9,          // open, visible
  SetPlayerProperties = 10,  // actor (must be the sender's own), playerProps
  Rpc = 11,                  // viewId, name, target, scene, args
  Instantiate = 12,          // path, firstViewId, viewCount, position, rotation, scene
  Destroy = 13,              // firstViewId (the object's first view)
  Sync = 14,                 // scene, sync
  LoadScene = 15,            // scene
  Ping = 16,                 // clientTime
};

enum class EventType : std::uint8_t {
  Connected = 1,  // serverTime
  Error = 2,      // code, text, viewId (the refused spawn, if any)
  JoinedLobby = 3,
  LeftLobby = 4,
  RoomList = 5,          // rooms
  CreateRoomFailed = 6,  // code, text
  JoinRoomFailed = 7,    // code, text
  JoinedRoom = 8,        // roomName, actor (local), rejoinToken, masterActor, maxPlayers,
                         // open, visible, playerTtlMs, scene, roomProps, players
  LeftRoom = 9,
  PlayerEntered = 10,            // players[0]
  PlayerLeft = 11,               // actor, becomeInactive
  MasterSwitched = 12,           // masterActor
  RoomPropertiesChanged = 13,    // roomProps (changed keys only)
  RoomFlagsChanged = 14,         // open, visible
  PlayerPropertiesChanged = 15,  // actor, playerProps (changed keys only)
  NicknameChanged = 16,          // actor, nickname
  Rpc = 17,                      // actor (true sender), serverTime (sent), viewId, name, target,
                                 // scene, args
  Instantiate = 18,              // actor (owner), serverTime, path, firstViewId, viewCount,
                                 // position, rotation, scene
  Destroy = 19,                  // firstViewId
  Sync = 20,                     // actor, scene, sync
  SceneChanged = 21,             // scene
  Pong = 22,                     // clientTime, serverTime
  RoomElsewhere = 23,            // roomName, text (HOST:PORT of the server holding the room):
                                 // the client connects there and repeats its join
};
std::string_view requestTypeName(RequestType type);
std::string_view eventTypeName(EventType type);

// Why a request failed; the text says it for people.
enum class ErrorCode : std::uint16_t {
  None = 0,
  BadRequest = 1,  // malformed or not allowed in this state
  NotAllowed = 2,  // the sender may not do this (not master, not its own)
  RoomExists = 3,
  RoomNotFound = 4,
  RoomFull = 5,
  RoomClosed = 6,
  TooMany = 7,  // a size bound (rooms, buffered messages, objects) was reached
  RateLimited = 8,
  VersionMismatch = 9,
};

// One property in a request or event; the value's text views the packet.
struct PropertyEntry {
  std::string_view key;
  NetArg value;
};

struct SyncEntry {
  int viewId = kNoView;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t valueCount = 0;  // observed values used, up to kMaxObservedValues
  std::array<float, WireLimits::kMaxObservedValues> values{};
};

struct PlayerEntry {
  ActorNumber actor = kNoActor;
  std::string_view nickname;
  bool inactive = false;
  std::vector<PropertyEntry> props;
};

struct RoomListEntry {
  std::string_view name;
  std::uint8_t playerCount = 0;
  std::uint8_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  bool removed = false;
};

struct Request {
  RequestType type = RequestType::Ping;
  std::uint16_t protocol = kRoomProtocolVersion;
  std::string_view appVersion;
  std::string_view userId;
  std::string_view nickname;
  std::string_view roomName;
  int maxPlayers = 0;
  bool visible = true;
  bool open = true;
  int playerTtlMs = 0;
  std::uint64_t rejoinToken = 0;
  bool becomeInactive = false;
  std::vector<PropertyEntry> roomProps;
  std::vector<PropertyEntry> playerProps;
  ActorNumber actor = kNoActor;
  int viewId = kNoView;
  std::string_view name;
  MessageTarget target = MessageTarget::All;
  int scene = -1;
  std::vector<NetArg> args;
  std::string_view path;
  int firstViewId = kNoView;
  int viewCount = 0;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<SyncEntry> sync;
  double clientTime = 0.0;
};

struct Event {
  EventType type = EventType::Pong;
  ErrorCode code = ErrorCode::None;
  std::string_view text;
  double serverTime = 0.0;
  double clientTime = 0.0;
  std::vector<RoomListEntry> rooms;
  std::string_view roomName;
  ActorNumber actor = kNoActor;
  std::uint64_t rejoinToken = 0;
  ActorNumber masterActor = kNoActor;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  int playerTtlMs = 0;
  int scene = -1;
  std::vector<PropertyEntry> roomProps;
  std::vector<PlayerEntry> players;
  bool becomeInactive = false;
  std::vector<PropertyEntry> playerProps;
  std::string_view nickname;
  int viewId = kNoView;
  std::string_view name;
  MessageTarget target = MessageTarget::All;
  std::vector<NetArg> args;
  std::string_view path;
  int firstViewId = kNoView;
  int viewCount = 0;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<SyncEntry> sync;
};

}  // namespace skirmish
