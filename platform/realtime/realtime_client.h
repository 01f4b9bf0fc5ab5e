#pragma once
// One world's client of the realtime service, as a world system:
//   auto& net = world.addSystem(std::make_unique<RealtimeClient>(world, hub.makeTransport()));
//   ... later, anywhere: world.system<RealtimeClient>()->isMasterClient()
//
// Requests go out at once; what the service answers arrives in the delivery step at the
// start of a frame (callbacks to listeners, named messages to NetworkViews, spawned and
// destroyed objects, position updates). Position sync goes out after the frame's late
// calls, `sendRate` times a second.
//
// Scenes: with scene following on, the client loads the scene the master client loads.
// Messages, spawns and positions carry the scene they were sent in; those for a scene
// this client is about to load wait until it has loaded, those for a scene it has left
// are dropped.
//
// Offline mode: the same interface over a private room service in this process. Turning
// it on puts the client at once in one local room as actor 1 and master client (the
// connected callback fires; no joined-room callback, as nothing was asked to join).
// `All` and `AllBuffered` messages come back to this client; nothing leaves the process.

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "platform/engine/world.h"
#include "platform/realtime/codec.h"
#include "platform/realtime/packet_queue.h"
#include "platform/realtime/realtime_types.h"
#include "platform/realtime/transport.h"

namespace skirmish {

struct RealtimeSettings {
  std::string appVersion = "0.1.0";
  std::string fixedRegion;  // a region code; empty: the best region
  std::string userId;       // the signed-in account's id; empty: a random id per client
  std::string nickname;
  int sendRate = 10;          // position updates per second, 1..60
  double pingInterval = 1.0;  // seconds between round-trip measurements
};

class RealtimeClient final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "network"; }
  // `online` is the link to the service (the hub's or the network's); it may be null for
  // a world that only ever plays offline.
  RealtimeClient(World& world, std::unique_ptr<ClientTransport> online, RealtimeSettings settings = {});
  ~RealtimeClient() override;
  // Makes a client and adds it to the world's systems.
  static RealtimeClient& addTo(World& world, std::unique_ptr<ClientTransport> online, RealtimeSettings settings = {});

  // --- connection
  // Connects with the settings given at construction (the fixed region, else the best).
  Status connectUsingSettings();
  Status connectToRegion(std::string_view regionCode);
  // Connects to the best region; does nothing once connected or connecting.
  Status connectToBestRegion();
  // Leaves everything; the disconnected callback follows in the next delivery.
  void disconnect();
  // Connected to the service (online, after its answer) or in offline mode.
  bool isConnected() const { return state_ == State::Connected; }
  bool isConnecting() const { return state_ == State::Connecting; }
  // The region code of the connection; empty when not connected ("offline" offline).
  const std::string& currentRegion() const { return region_; }
  bool offlineMode() const { return offline_; }
  void setOfflineMode(bool on);
  // Round trip to the service in milliseconds (0 offline or before the first answer).
  int roundTripTime() const { return static_cast<int>(std::lround(rttSeconds_ * 1000.0)); }
  // The service's clock, estimated from the last round trip, in seconds.
  double serverTime() const;
  const RealtimeSettings& settings() const { return settings_; }

  // --- lobby
  Status joinLobby();
  Status leaveLobby();
  bool inLobby() const { return inLobby_; }

  // --- rooms. Failures of the service arrive as callbacks; a Status failure here means
  // the request could not be made at all (not connected, already in a room, bad value).
  Status createRoom(std::string_view name, const RoomOptions& options);
  // Joins by name; a player who left the room as inactive comes back under its actor
  // number while its place is kept.
  Status joinRoom(std::string_view name);
  // Leaves the room; `becomeInactive` keeps the place for the room's player time to live.
  void leaveRoom(bool becomeInactive = false);
  bool inRoom() const { return inRoom_; }
  const std::string& roomName() const { return roomName_; }
  int roomPlayerCount() const { return static_cast<int>(players_.size()); }
  int roomMaxPlayers() const { return roomMaxPlayers_; }
  bool roomOpen() const { return roomOpen_; }
  bool roomVisible() const { return roomVisible_; }
  int roomPlayerTtlMs() const { return roomTtlMs_; }
  // Master client only.
  Status setRoomOpen(bool open);
  Status setRoomVisible(bool visible);
  const Properties& roomProperties() const { return roomProps_; }
  // Master client only; the changed callback reaches every client, this one included.
  Status setRoomProperties(const Properties& changes);

  // --- players
  ActorNumber localActor() const { return localActor_; }
  // The local player; outside a room its actor number is negative and its properties
  // are the ones that will travel with the next join.
  const NetPlayer& localPlayer() const { return local_; }
  // The active players of the room by actor number, the local one included.
  const std::vector<NetPlayer>& players() const { return players_; }
  // Null when no such player is in the room (active or inactive).
  const NetPlayer* player(ActorNumber actor) const;
  ActorNumber masterActor() const { return masterActor_; }
  // Outside a room (and not offline) no client is master.
  bool isMasterClient() const { return inRoom_ && masterActor_ == localActor_; }
  const std::string& nickname() const { return local_.nickname; }
  void setNickname(std::string nickname);
  // Sets own properties; in a room every client (this one too) gets the changed keys.
  Status setLocalPlayerProperties(const Properties& changes);
  // The service's "score" property.
  Status setScore(int score);
  int score(ActorNumber actor) const;

  // --- scenes
  void setAutomaticallySyncScene(bool on) { followScenes_ = on; }
  bool automaticallySyncScene() const { return followScenes_; }
  // Loads a scene at the end of this frame; when this client is the master of a room,
  // every client that follows scenes loads it too.
  void loadLevel(int buildIndex);

  // --- network objects
  // Builds the template here now and on every client of the room (and every client that
  // joins later), owned by this client. Its views get ids from this client's range in
  // tree order. Fails outside a room or for a bad template.
  Result<GameObject*> instantiate(std::string_view resourcePath, const Vec3& position, const Quat& rotation);
  // Destroys a spawned object here, and on every client when this client owns it or is the
  // master (the room refuses anyone else's destroy); any other client removes its copy only.
  Status destroy(GameObject& object);
  // Null when no view of that id exists here.
  NetworkView* findView(int viewId) const;

  // --- messages (NetworkView::rpc calls this)
  Status sendRpc(const NetworkView& view, std::string_view name, MessageTarget target, std::span<const NetArg> args);

  // --- listeners
  void addListener(RealtimeListener& listener);
  void removeListener(RealtimeListener& listener);

  // --- world system
  void deliver() override;
  void render() override;
  void sceneLoaded(int buildIndex) override;

  // --- used by NetworkView
  void registerView(NetworkView& view);
  void unregisterView(const NetworkView& view);

 private:
  enum class State { Disconnected, Connecting, Connected };
  struct Spawned {
    Ref<GameObject> root;
    ActorNumber owner = kNoActor;
    int viewCount = 0;
  };
  struct SpawnContext {
    bool active = false;
    ActorNumber owner = kNoActor;
    int nextId = kNoView;
    int endId = kNoView;
  };
  struct ListenerEntry {
    RealtimeListener* listener;
    Ref<Object> object;  // set when the listener is a component or object
    bool isObject;
  };
  enum class Gate { Deliver, Hold, Drop };

  ClientTransport* transport() const;
  Status send(const Request& request);
  Status openOnline(std::string_view region);
  void resetRoom();
  void resetConnection();
  void destroySpawnedLocally();
  void receive(std::span<const std::uint8_t> packet);
  bool apply(std::span<const std::uint8_t> packet);  // false: hold it for a scene load
  void applyRoomEvent(const Event& e);
  void joined(const Event& e);
  void playerEntered(const Event& e);
  void playerLeft(const Event& e);
  void propertiesChanged(const Event& e);
  void serviceError(const Event& e);
  void rpcReceived(const Event& e);
  void spawnReceived(const Event& e);
  void destroyReceived(const Event& e);
  void syncReceived(const Event& e);
  void sceneChanged(int scene);
  Gate gate(int scene) const;
  GameObject* build(std::string_view path, const Vec3& pos, const Quat& rot, ActorNumber owner, int firstViewId,
                    int& viewCount);
  int freeViewBlock() const;
  void sendSync();
  void ping();
  void pumpOffline();
  template <class F>
  void notify(F&& call);
  static void toProperties(const std::vector<PropertyEntry>& entries, Properties& out);
  static void toEntries(const Properties& props, std::vector<PropertyEntry>& out);
  NetPlayer* mutablePlayer(ActorNumber actor);

  World& world_;
  RealtimeSettings settings_;
  std::unique_ptr<ClientTransport> online_;
  std::unique_ptr<ClientTransport> loopback_;
  bool offline_ = false;
  bool suppressJoined_ = false;
  State state_ = State::Disconnected;
  std::string region_;
  bool pendingDisconnect_ = false;
  std::string disconnectCause_;

  bool inLobby_ = false;
  bool inRoom_ = false;
  bool requestPending_ = false;  // a create or join is on its way
  bool leaving_ = false;         // room events are stale until the service confirms
  std::string roomName_;
  int roomMaxPlayers_ = 0;
  bool roomOpen_ = true;
  bool roomVisible_ = true;
  int roomTtlMs_ = 0;
  int roomScene_ = -1;
  Properties roomProps_;
  NetPlayer local_;
  ActorNumber localActor_ = kNoActor;
  ActorNumber masterActor_ = kNoActor;
  std::vector<NetPlayer> players_;                               // active, by actor number
  std::vector<NetPlayer> inactivePlayers_;                       // left as inactive
  std::unordered_map<std::string, std::uint64_t> rejoinTokens_;  // by room name

  bool followScenes_ = false;
  int awaitingScene_ = kNoScene;

  std::unordered_map<int, Ref<NetworkView>> views_;
  std::unordered_map<int, Spawned> spawned_;  // by first view id
  SpawnContext spawning_;
  mutable int nextViewOffset_ = 1;

  double syncAccumulator_ = 0.0;
  double pingAccumulator_ = 0.0;
  double rttSeconds_ = 0.0;
  double serverOffset_ = 0.0;

  std::vector<ListenerEntry> listeners_;
  std::vector<ListenerEntry> notifying_;

  // Scratch reused every frame.
  Request request_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
  PacketQueue held_;  // packets waiting for a scene load
  Properties changed_;
  std::vector<NetworkView*> viewScratch_;

  static constexpr int kNoScene = -1000;
};

// Removes an object on every client when it was spawned over the network and this client
// owns it or is the master (`RealtimeClient::destroy`), else here only.
void destroyOverNetwork(GameObject& object);

}  // namespace skirmish
