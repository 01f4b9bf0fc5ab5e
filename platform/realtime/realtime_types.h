#pragma once
// What game code sees of the realtime service: players, rooms, room options, message
// info, and the listener interface through which the service's callbacks arrive.

#include <span>
#include <string>
#include <string_view>

#include "platform/realtime/net_value.h"
#include "platform/realtime/protocol.h"

namespace skirmish {

class NetworkView;

// A player of the current room.
struct NetPlayer {
  ActorNumber actor = kNoActor;
  std::string nickname;
  Properties props;
  bool inactive = false;  // left as inactive; may come back under the same actor number
  bool isLocal = false;
};

// The service's own player property key for a player's score.
inline constexpr std::string_view kScoreProperty = "score";

struct RoomOptions {
  int maxPlayers = 0;   // 1..the service's maximum (20); 0 means that maximum
  bool visible = true;  // listed in the lobby
  bool open = true;     // others may join
  int playerTtlMs = 0;  // how long a place stays for a player who left as inactive
  Properties initialProperties;
};

// One room of the lobby's list. `props` starts empty (rooms publish no properties to the
// list); game code may fill it for its own rows.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  bool removed = false;  // gone from the list: closed rooms stay listed with open false
  Properties props;
};

// Who sent a named message and when.
struct MessageInfo {
  ActorNumber sender = kNoActor;  // stamped by the service: the true sender
  double sentServerTime = 0.0;    // service time in seconds when the service took it
  NetworkView* view = nullptr;    // the receiving view
};

// The service's callbacks, delivered on the world's thread during the frame's delivery
// step. Override the ones you need and register with RealtimeClient::addListener; a
// listener that is a Component is skipped once destroyed, but should still remove itself.
class RealtimeListener {
 public:
  virtual ~RealtimeListener() = default;
  virtual void onConnectedToMaster() {}
  virtual void onDisconnected(std::string_view cause) { (void)cause; }
  virtual void onJoinedLobby() {}
  virtual void onLeftLobby() {}
  // Only the rooms that changed since the last update (all visible ones on joining).
  virtual void onRoomListUpdate(std::span<const RoomInfo> rooms) { (void)rooms; }
  virtual void onJoinedRoom() {}
  virtual void onLeftRoom() {}
  virtual void onCreateRoomFailed(int code, std::string_view message) {
    (void)code;
    (void)message;
  }
  virtual void onJoinRoomFailed(int code, std::string_view message) {
    (void)code;
    (void)message;
  }
  virtual void onPlayerEntered(const NetPlayer& player) { (void)player; }
  virtual void onPlayerLeft(const NetPlayer& player) { (void)player; }
  virtual void onMasterClientSwitched(const NetPlayer& newMaster) { (void)newMaster; }
  // Only the keys whose values changed.
  virtual void onRoomPropertiesChanged(const Properties& changed) { (void)changed; }
  virtual void onPlayerPropertiesChanged(const NetPlayer& player, const Properties& changed) {
    (void)player;
    (void)changed;
  }
  // The service refused one of this client's requests (a size, a rate, a right).
  virtual void onServiceError(std::string_view message) { (void)message; }
};

}  // namespace skirmish
