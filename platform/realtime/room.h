#pragma once
// One room as the room service keeps it: players with their actor numbers and
// properties, the master client, the room's properties and flags, the spawned objects
// and the buffered messages handed to clients that arrive later. The service
// (room_service.h) checks who may do what; a Room keeps the state consistent.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/realtime/protocol.h"

namespace skirmish {

using ConnectionId = std::uint32_t;
constexpr ConnectionId kNoConnection = 0;

// What a relay reads of every player comes first.
struct RoomPlayer {
  ActorNumber actor = kNoActor;
  ConnectionId connection = kNoConnection;  // none while inactive
  bool inactive = false;
  std::string nickname;
  Properties props;
  double expiresAt = 0.0;         // while inactive: when the place is given up
  std::uint64_t rejoinToken = 0;  // the secret that reclaims the place
};

// A network object spawned in the room: consecutive view ids from firstViewId.
struct RoomObject {
  int firstViewId = kNoView;
  int viewCount = 0;
  ActorNumber owner = kNoActor;
  int scene = -1;
};

// A message or spawn kept for late joiners, as the encoded event they receive.
struct BufferedEvent {
  int objectId = kNoView;  // the spawned object's first view id, or a scene view id
  ActorNumber sender = kNoActor;
  bool reachesSender = true;
  std::vector<std::uint8_t> bytes;
  bool spawn = false;  // spawns are bounded by the object count, not by the message budgets
};

// A room's limits and flags, as the service settled them when it made the room.
struct RoomSettings {
  int maxPlayers = 1;
  bool visible = true;  // listed in the lobby
  bool open = true;     // others may join
  int playerTtlMs = 0;  // how long a place stays for a player who left as inactive
};

// Buffered messages (not spawns) held: by one sender, a room or the whole service.
struct BufferTally {
  std::size_t messages = 0;
  std::size_t bytes = 0;
};

// Bytes of a property set as the room bounds it: keys and strings, 4 for any other value.
std::size_t propertyBytes(const Properties& props);

class Room {
 public:
  // `serviceTally`, when given, is the service's total of buffered messages: the room adds
  // what it buffers and takes it back when it drops it, or is destroyed.
  Room(std::string name, const RoomSettings& settings, BufferTally* serviceTally = nullptr);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  const std::string& name() const { return name_; }
  int maxPlayers() const { return maxPlayers_; }
  bool open() const { return open_; }
  bool visible() const { return visible_; }
  void setFlags(bool open, bool visible) {
    open_ = open;
    visible_ = visible;
  }
  int playerTtlMs() const { return playerTtlMs_; }
  int scene() const { return scene_; }
  void setScene(int scene) { scene_ = scene; }
  ActorNumber master() const { return master_; }

  // --- players (sorted by actor number)
  const std::vector<RoomPlayer>& players() const { return players_; }
  RoomPlayer* player(ActorNumber actor);
  RoomPlayer* playerByToken(std::uint64_t token);
  int activeCount() const;
  // The actor number the next new player gets (1 upward, never reused).
  ActorNumber nextActor() const { return nextActor_; }
  // Places a new player under the next actor number (its `actor` is overwritten).
  RoomPlayer& addPlayer(RoomPlayer player);
  void removePlayer(ActorNumber actor);
  // The master is kept while active; otherwise the active player with the lowest actor
  // number takes over. Returns whether the master changed.
  bool electMaster();

  // --- properties: merges, returning the entries whose value changed (a key given twice
  // takes its last value and is returned once)
  void mergeProperties(Properties& into, const std::vector<PropertyEntry>& changes,
                       std::vector<PropertyEntry>& changed) const;
  Properties& props() { return props_; }
  const Properties& props() const { return props_; }

  // --- objects
  const RoomObject* objectOfView(int viewId) const;
  bool viewsFree(int firstViewId, int count) const;
  std::size_t objectCount() const { return objects_.size(); }
  void addObject(const RoomObject& object);
  void removeObject(int firstViewId);  // with its buffered events
  void objectsOf(ActorNumber owner, std::vector<int>& firstViewIds) const;
  void objectsNotIn(int scene, std::vector<int>& firstViewIds) const;

  // --- buffered events, in send order
  const std::vector<BufferedEvent>& buffered() const { return buffered_; }
  void buffer(BufferedEvent event);
  // The buffered messages still held that `sender` sent (also after it left), or all of them.
  BufferTally bufferedBy(ActorNumber sender) const;
  const BufferTally& bufferedMessages() const { return tally_; }

 private:
  std::string name_;
  int maxPlayers_;
  bool visible_;
  bool open_;
  int playerTtlMs_;
  int scene_ = -1;
  ActorNumber nextActor_ = 1;
  ActorNumber master_ = kNoActor;
  Properties props_;
  std::vector<RoomPlayer> players_;
  std::unordered_map<int, RoomObject> objects_;  // by first view id
  std::unordered_map<int, int> viewToObject_;    // every view id to its object's first
  std::vector<BufferedEvent> buffered_;
  BufferTally tally_;
  std::unordered_map<ActorNumber, BufferTally> tallyBySender_;
  BufferTally* serviceTally_;

  void count(const BufferedEvent& event, bool add);
};

}  // namespace skirmish
