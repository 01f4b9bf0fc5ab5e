/*
 * Keeps one client's connection to a realtime room service and mirrors the room's players,
 * properties, scene and networked objects into a World. Public calls fill the shared request_, and
 * send() encodes it for whichever transport is active: the online one, or the loopback in offline
 * mode. Incoming packets go from deliver() through receive() to apply(), which updates state and
 * notifies listeners, or leaves the packet in held_ while its scene loads. render() paces pings
 * and sync updates. Connecting comes first, then a room, and spawning or messaging works only
 * inside one.
 */
#include "platform/realtime/realtime_client.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/realtime/loopback_transport.h"
#include "platform/realtime/network_view.h"
#include "platform/realtime/regions.h"

namespace skirmish {
namespace {
// Used for the loopback's open call, for the reported region and for the local room's name alike.
constexpr std::string_view kOfflineRoom = "offline";
}  // namespace

RealtimeClient::RealtimeClient(World& world, std::unique_ptr<ClientTransport> online, RealtimeSettings settings)
    : world_(world), settings_(std::move(settings)), online_(std::move(online)) {
  // The lower bound keeps 1.0 / sendRate finite in render() and syncReceived(): a setting of 0
  // becomes 1, and 200 becomes 60.
  settings_.sendRate = std::clamp(settings_.sendRate, 1, 60);
  // The device id is an account's sign-in credential: it never leaves for a room server.
  if (settings_.userId.empty()) settings_.userId = makeUuid();
  local_.nickname = settings_.nickname;
  local_.isLocal = true;
}

RealtimeClient::~RealtimeClient() {
  // transport() is null when no online service was supplied and offline mode is off.
  if (ClientTransport* t = transport()) t->close();
}

RealtimeClient& RealtimeClient::addTo(World& world, std::unique_ptr<ClientTransport> online,
                                      RealtimeSettings settings) {
  return world.addSystem(std::make_unique<RealtimeClient>(world, std::move(online), std::move(settings)));
}

// Everything that sends, polls or closes goes through this choice, so flipping offline_ redirects
// all of it at once. Close the old transport before changing the flag, or this returns the other
// one.
ClientTransport* RealtimeClient::transport() const { return offline_ ? loopback_.get() : online_.get(); }

// Built on unscaled time, so slowing or pausing the game does not bend the shared clock. The
// offset is set by the Connected event and refined by each Pong.
double RealtimeClient::serverTime() const { return world_.time().unscaledTime + serverOffset_; }

// request_ and bytes_ are reused between calls, so a caller must fill every field its request type
// needs; anything left alone still holds the value of an earlier request. Encoding errors are
// logged here because several callers discard the returned Status.
Status RealtimeClient::send(const Request& request) {
  ClientTransport* t = transport();
  if (t == nullptr || !t->isOpen()) return Status::failure("not connected to the realtime service");
  if (Status s = encodeRequest(request, bytes_); !s) {
    world_.log().warn("realtime: {} not sent: {}", requestTypeName(request.type), s.error());
    return s;
  }
  t->send(bytes_);
  return Status::success();
}

// --------------------------------------------------------------------- connection

Status RealtimeClient::connectUsingSettings() {
  if (!settings_.fixedRegion.empty()) return connectToRegion(settings_.fixedRegion);
  return connectToBestRegion();
}

// Unlike connectToRegion(), this treats an existing connection or attempt as success, so repeated
// calls are harmless. The offline room counts too, since state_ is then not Disconnected.
Status RealtimeClient::connectToBestRegion() {
  if (state_ != State::Disconnected) return Status::success();
  if (online_ == nullptr) return Status::failure("no realtime service is configured");
  return connectToRegion(online_->bestRegion());
}

Status RealtimeClient::connectToRegion(std::string_view regionCode) {
  if (state_ != State::Disconnected) return Status::failure("connected or connecting already");
  if (offline_) return Status::failure("offline mode is on");
  if (online_ == nullptr) return Status::failure("no realtime service is configured");
  if (!isRegionCode(regionCode)) {
    return Status::failure("'" + std::string(regionCode) + "' is not a region code");
  }
  return openOnline(regionCode);
}

// A failed open returns before any state changes, so the client stays Disconnected and may try
// again. After a successful open, state_ remains Connecting until the service's Connected event is
// applied.
Status RealtimeClient::openOnline(std::string_view region) {
  if (Status s = online_->open(region); !s) return s;
  state_ = State::Connecting;
  region_ = region;
  request_.type = RequestType::Connect;
  request_.protocol = kRoomProtocolVersion;
  request_.appVersion = settings_.appVersion;
  request_.userId = settings_.userId;
  request_.nickname = local_.nickname;
  return send(request_);
}

// Listeners are not called from here: the flag set below makes the next deliver() report the
// disconnect, outside the caller's own stack. Leaving the offline room this way reports nothing.
void RealtimeClient::disconnect() {
  if (state_ == State::Disconnected && !offline_) return;
  // This has to run before offline_ is cleared, because transport() would then return the online
  // transport and leave the loopback open.
  if (ClientTransport* t = transport()) t->close();
  const bool wasOffline = offline_;
  offline_ = false;
  resetConnection();
  if (!wasOffline) {
    pendingDisconnect_ = true;
    disconnectCause_ = "the client disconnected";
  }
}

void RealtimeClient::resetConnection() {
  resetRoom();
  state_ = State::Disconnected;
  region_.clear();
  inLobby_ = false;
  rttSeconds_ = 0.0;
  // Packets waiting for a scene belong to the connection that just ended and must not be applied
  // to the next one.
  held_.clear();
}

// Runs on leaving a room and on losing the connection. It keeps rejoinTokens_, so joinRoom() can
// still claim the old place after a dropped connection, and it keeps local_'s nickname and
// properties for the next join.
void RealtimeClient::resetRoom() {
  // Spawned objects go first, while inRoom_ still tells that there was a room to clean up.
  if (inRoom_) destroySpawnedLocally();
  inRoom_ = false;
  requestPending_ = false;
  roomName_.clear();
  roomProps_.clear();
  players_.clear();
  inactivePlayers_.clear();
  localActor_ = kNoActor;
  local_.actor = kNoActor;
  masterActor_ = kNoActor;
  roomScene_ = -1;
  // Ending the wait lets deliver() drain held_ again. With inRoom_ false, apply() discards the old
  // room's events instead of acting on them.
  awaitingScene_ = kNoScene;
}

void RealtimeClient::destroySpawnedLocally() {
  for (auto& [id, s] : spawned_) {
    // The reference is null when the object was already destroyed by other means, for instance
    // with its scene.
    if (GameObject* o = s.root.get()) world_.destroy(*o);
  }
  spawned_.clear();
}

// Switching on drops the online connection, then runs connect and room creation against the
// loopback and handles the replies before returning. Switching off closes the loopback and resets
// the state without an onDisconnected call.
void RealtimeClient::setOfflineMode(bool on) {
  if (on == offline_) return;
  if (on) {
    // Must happen while offline_ is still false, so that disconnect() closes the online transport.
    // Its onDisconnected call follows in the next deliver().
    if (state_ != State::Disconnected) disconnect();
    if (loopback_ == nullptr) {
      loopback_ = std::make_unique<LoopbackTransport>([this] { return world_.time().unscaledTime; },
                                                      world_.log().clone(world_.name()));
    }
    offline_ = true;
    (void)loopback_->open(kOfflineRoom);
    // The Connected reply is announced through onConnectedToMaster only if state_ was not
    // Connected before it.
    state_ = State::Connecting;
    region_ = kOfflineRoom;
    request_.type = RequestType::Connect;
    request_.protocol = kRoomProtocolVersion;
    request_.appVersion = settings_.appVersion;
    request_.userId = settings_.userId;
    request_.nickname = local_.nickname;
    (void)send(request_);
    request_.type = RequestType::CreateRoom;
    request_.roomName = kOfflineRoom;
    request_.maxPlayers = 1;
    request_.visible = false;
    request_.open = false;
    request_.playerTtlMs = 0;
    request_.roomProps.clear();
    toEntries(local_.props, request_.playerProps);
    (void)send(request_);
    // The local room exists from this call on, as offline mode needs no round trip.
    suppressJoined_ = true;
    // Handles the replies at once instead of waiting for the next deliver(). Only onJoinedRoom is
    // suppressed meanwhile, so onConnectedToMaster still reaches listeners inside this call.
    pumpOffline();
    suppressJoined_ = false;
  } else {
    loopback_->close();
    offline_ = false;
    resetConnection();
  }
}

void RealtimeClient::pumpOffline() {
  loopback_->poll([this](std::span<const std::uint8_t> packet) { receive(packet); });
}

// --------------------------------------------------------------------- lobby and rooms

Status RealtimeClient::joinLobby() {
  if (!isConnected()) return Status::failure("not connected");
  if (inRoom_) return Status::failure("leave the room first");
  request_.type = RequestType::JoinLobby;
  return send(request_);
}

// Not being in a lobby counts as success and sends nothing. Otherwise inLobby_ stays true until
// the LeftLobby event arrives.
Status RealtimeClient::leaveLobby() {
  if (!inLobby_) return Status::success();
  request_.type = RequestType::LeaveLobby;
  return send(request_);
}

// Success means only that the request went out. The outcome arrives later as JoinedRoom or
// CreateRoomFailed, and requestPending_ blocks a second create or join until then.
Status RealtimeClient::createRoom(std::string_view name, const RoomOptions& options) {
  if (!isConnected()) return Status::failure("not connected");
  if (offline_) leaveRoom();  // offline, a created room replaces the local one
  if (inRoom_ || requestPending_) return Status::failure("in a room or joining one already");
  if (name.empty()) return Status::failure("a room needs a name");
  request_.type = RequestType::CreateRoom;
  request_.roomName = name;
  request_.maxPlayers = options.maxPlayers;
  request_.visible = options.visible;
  request_.open = options.open;
  request_.playerTtlMs = options.playerTtlMs;
  toEntries(options.initialProperties, request_.roomProps);
  request_.nickname = local_.nickname;
  // The local properties travel with the request, so values set before the join reach the room
  // together with the player.
  toEntries(local_.props, request_.playerProps);
  requestPending_ = true;
  Status s = send(request_);
  // With nothing sent no reply will come, so the flag must be taken back here or every later
  // create or join would be refused.
  if (!s) requestPending_ = false;
  return s;
}

Status RealtimeClient::joinRoom(std::string_view name) {
  if (!isConnected()) return Status::failure("not connected");
  if (inRoom_ || requestPending_) return Status::failure("in a room or joining one already");
  request_.type = RequestType::JoinRoom;
  request_.roomName = name;
  auto token = rejoinTokens_.find(std::string(name));
  // Zero stands for no earlier stay. A token is stored on each join and survives a lost connection
  // or leaving as inactive; leaving for good erases it.
  request_.rejoinToken = token == rejoinTokens_.end() ? 0 : token->second;
  request_.nickname = local_.nickname;
  toEntries(local_.props, request_.playerProps);
  requestPending_ = true;
  Status s = send(request_);
  if (!s) requestPending_ = false;
  return s;
}

// Local state is cleared at once, while onLeftRoom waits for the service's LeftRoom event. Until
// then leaving_ makes apply() ignore room events still on their way.
void RealtimeClient::leaveRoom(bool becomeInactive) {
  if (!inRoom_) return;
  request_.type = RequestType::LeaveRoom;
  request_.becomeInactive = becomeInactive;
  // Has to precede resetRoom(), which clears the roomName_ used as the key.
  if (!becomeInactive) rejoinTokens_.erase(roomName_);
  resetRoom();
  leaving_ = true;
  (void)send(request_);
}

Status RealtimeClient::setRoomOpen(bool open) {
  if (!isMasterClient()) return Status::failure("only the master client opens or closes the room");
  roomOpen_ = open;
  request_.type = RequestType::SetRoomFlags;
  request_.open = open;
  // One request carries both flags, so the one that is not changing must be filled in from the
  // current room state or it would go out with a leftover value.
  request_.visible = roomVisible_;
  return send(request_);
}

Status RealtimeClient::setRoomVisible(bool visible) {
  if (!isMasterClient()) return Status::failure("only the master client hides the room");
  roomVisible_ = visible;
  request_.type = RequestType::SetRoomFlags;
  request_.open = roomOpen_;
  request_.visible = visible;
  return send(request_);
}

// roomProps_ is not touched here. The change shows up locally when the RoomPropertiesChanged event
// is applied.
Status RealtimeClient::setRoomProperties(const Properties& changes) {
  if (!isMasterClient()) return Status::failure("only the master client sets room properties");
  request_.type = RequestType::SetRoomProperties;
  toEntries(changes, request_.roomProps);
  return send(request_);
}

// --------------------------------------------------------------------- players

const NetPlayer* RealtimeClient::player(ActorNumber actor) const {
  for (const auto& p : players_) {
    if (p.actor == actor) return &p;
  }
  for (const auto& p : inactivePlayers_) {
    if (p.actor == actor) return &p;
  }
  return nullptr;
}

NetPlayer* RealtimeClient::mutablePlayer(ActorNumber actor) { return const_cast<NetPlayer*>(player(actor)); }

void RealtimeClient::setNickname(std::string nickname) {
  local_.nickname = std::move(nickname);
  // The roster holds its own copy of the local player, so both must be changed. Outside a room the
  // lookup finds no such entry and only local_ changes.
  if (NetPlayer* p = mutablePlayer(localActor_)) p->nickname = local_.nickname;
  if (!isConnected()) return;
  request_.type = RequestType::SetNickname;
  request_.nickname = local_.nickname;
  (void)send(request_);
}

Status RealtimeClient::setLocalPlayerProperties(const Properties& changes) {
  if (!inRoom_) {
    // Kept here; they travel with the next join.
    for (const auto& [k, v] : changes) local_.props[k] = v;
    return Status::success();
  }
  // In a room local_ stays as it was until the PlayerPropertiesChanged event comes back, so
  // score() read straight after setScore() still gives the earlier value.
  request_.type = RequestType::SetPlayerProperties;
  request_.actor = localActor_;
  toEntries(changes, request_.playerProps);
  return send(request_);
}

Status RealtimeClient::setScore(int score) { return setLocalPlayerProperties({{std::string(kScoreProperty), score}}); }

int RealtimeClient::score(ActorNumber actor) const {
  // Outside a room any actor number yields the local score. Inside one, an unknown actor or a
  // missing score property gives 0.
  const NetPlayer* p = actor == localActor_ || !inRoom_ ? &local_ : player(actor);
  return p != nullptr ? propertyInt(p->props, kScoreProperty, 0) : 0;
}

// --------------------------------------------------------------------- scenes

void RealtimeClient::loadLevel(int buildIndex) {
  world_.loadScene(buildIndex);
  if (!isMasterClient()) return;
  awaitingScene_ = buildIndex;
  roomScene_ = buildIndex;
  request_.type = RequestType::LoadScene;
  request_.scene = buildIndex;
  (void)send(request_);
}

void RealtimeClient::sceneLoaded(int buildIndex) {
  // A finished load of some other scene does not end the wait, so held packets are not released
  // into the wrong scene.
  if (awaitingScene_ == buildIndex) awaitingScene_ = kNoScene;
}

void RealtimeClient::sceneChanged(int scene) {
  roomScene_ = scene;
  // A negative index records that the room has no scene yet. Without followScenes_ the room's
  // scene is noted but not loaded.
  if (!followScenes_ || scene < 0) return;
  // Already in that scene with no load under way, so a reload would only throw away its objects.
  // If another load is pending, the request goes on, because the current scene is about to be
  // replaced.
  if (scene == world_.sceneIndex() && awaitingScene_ == kNoScene) return;
  awaitingScene_ = scene;
  world_.loadScene(scene);
}

// Decides what happens to an event tied to a scene. While scene 5 loads over scene 3, events for 5
// are held, events for 3 are still delivered and events for 7 are dropped. With no load pending,
// only the current scene's events pass.
RealtimeClient::Gate RealtimeClient::gate(int scene) const {
  if (awaitingScene_ != kNoScene) {
    if (scene == awaitingScene_) return Gate::Hold;
    return scene == world_.sceneIndex() ? Gate::Deliver : Gate::Drop;
  }
  return scene == world_.sceneIndex() ? Gate::Deliver : Gate::Drop;
}

// --------------------------------------------------------------------- network objects

int RealtimeClient::freeViewBlock() const {
  // A run of ids long enough for the largest object, searched from where the last ended.
  const int run = static_cast<int>(WireLimits::kMaxViewsPerObject);
  if (localActor_ < 1 || localActor_ > kMaxActorNumber) return kNoView;  // no range, or one past an int
  const int base = localActor_ * kViewIdsPerActor;
  for (int tries = 0; tries < kViewIdsPerActor; ++tries) {
    // A block may not run into the next actor's range, so the search wraps. It wraps to 1, which
    // leaves offset 0 of the range unused.
    if (nextViewOffset_ + run > kViewIdsPerActor) nextViewOffset_ = 1;
    bool free = true;
    for (int i = 0; i < run && free; ++i) free = views_.count(base + nextViewOffset_ + i) == 0;
    if (free) return base + nextViewOffset_;
    ++nextViewOffset_;
  }
  return kNoView;
}

// Instantiates a prefab with spawning_ active, so that registerView() hands its views consecutive
// ids from firstViewId. Both local spawns and spawns from other players come through here, and a
// successful one is recorded in spawned_ under its first id.
GameObject* RealtimeClient::build(std::string_view path, const Vec3& pos, const Quat& rot, ActorNumber owner,
                                  int firstViewId, int& viewCount) {
  // Saved and restored, so that a build started while another is instantiating does not disturb
  // the outer one's id counter.
  const SpawnContext saved = spawning_;
  spawning_ = {true, owner, firstViewId, firstViewId + static_cast<int>(WireLimits::kMaxViewsPerObject)};
  auto made = world_.instantiate(path, pos, rot);
  GameObject* root = made ? made.value() : nullptr;
  if (root != nullptr) {
    // Views on inactive objects had no awake: give them theirs in tree order.
    viewScratch_.clear();
    root->getComponentsInChildren<NetworkView>(viewScratch_, true);
    for (NetworkView* v : viewScratch_) {
      if (!v->registered_) registerView(*v);
    }
  }
  viewCount = spawning_.nextId - firstViewId;
  // endId is one past the block. With a first id of 100 and a limit of 16, sixteen views leave
  // nextId at 116, which equals endId and passes; a seventeenth makes it 117 and the object is
  // rejected.
  const bool overflow = spawning_.nextId > spawning_.endId;
  spawning_ = saved;
  if (root == nullptr) {
    world_.log().error("realtime: cannot build '{}': {}", path, made.error());
    return nullptr;
  }
  if (overflow || viewCount == 0) {
    world_.log().error("realtime: '{}' has {} network views; an object has 1 to 16", path, viewCount);
    world_.destroy(*root);
    return nullptr;
  }
  spawned_[firstViewId] = {Ref<GameObject>(root), owner, viewCount};
  return root;
}

// Builds the object here first and then tells the room, so the caller has it without a round trip.
// If the service refuses the spawn, serviceError() removes it again.
Result<GameObject*> RealtimeClient::instantiate(std::string_view resourcePath, const Vec3& position,
                                                const Quat& rotation) {
  if (!inRoom_) return Result<GameObject*>::failure("network objects need a room");
  const int first = freeViewBlock();
  if (first == kNoView) return Result<GameObject*>::failure("no free view ids left");
  int count = 0;
  GameObject* root = build(resourcePath, position, rotation, localActor_, first, count);
  if (root == nullptr) {
    return Result<GameObject*>::failure("'" + std::string(resourcePath) + "' cannot be spawned");
  }
  // The next search starts just past the ids really used, not past the whole block. If an actor
  // had 1000 ids, a first id of 3017 with 2 views would give offset 19.
  nextViewOffset_ = first % kViewIdsPerActor + count;
  // request_ is filled only after build(), since code that runs while the object is created may
  // itself send something and overwrite it.
  request_.type = RequestType::Instantiate;
  request_.path = resourcePath;
  request_.firstViewId = first;
  request_.viewCount = count;
  request_.position = position;
  request_.rotation = rotation;
  request_.scene = world_.sceneIndex();
  if (Status s = send(request_); !s) {
    // The room never heard of this object, so the record and the object are both undone.
    spawned_.erase(first);
    world_.destroy(*root);
    return s;
  }
  return root;
}

Status RealtimeClient::destroy(GameObject& object) {
  NetworkView* view = object.getComponent<NetworkView>();
  // spawned_ is keyed by the first id of each block, so this finds an object only through the view
  // that holds that id. A view with a later id of the block finds nothing and the call fails.
  auto it = view != nullptr ? spawned_.find(view->viewId()) : spawned_.end();
  if (it == spawned_.end()) return Status::failure("'" + object.name() + "' was not spawned over the network");
  request_.type = RequestType::Destroy;
  request_.firstViewId = it->first;
  // The room honours only the owner's or the master's destroy: anyone else removes its copy.
  const bool heard = it->second.owner == localActor_ || isMasterClient();
  spawned_.erase(it);
  world_.destroy(object);
  return heard ? send(request_) : Status::success();
}

NetworkView* RealtimeClient::findView(int viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

// Gives a view its id and enters it in views_. During a build the id and owner come from
// spawning_; otherwise the view needs a configured scene id and has no owning actor. Registering
// twice does nothing.
void RealtimeClient::registerView(NetworkView& view) {
  if (view.registered_) return;
  if (spawning_.active) {
    view.assignSpawned(spawning_.nextId++, spawning_.owner);
  } else if (isSceneViewId(view.configuredId_)) {
    view.viewId_ = view.configuredId_;
    view.owner_ = kNoActor;
    view.registered_ = true;
  } else {
    world_.log().error("realtime: view on '{}' has no view id: set \"viewId\" or spawn it", view.gameObject().name());
    return;
  }
  auto [it, added] = views_.try_emplace(view.viewId_, Ref<NetworkView>(view));
  if (!added) {
    // The newest view wins either way. A dead holder is replaced silently, and only a clash with a
    // living one is logged.
    if (it->second.alive()) {
      world_.log().error("realtime: view id {} on '{}' is taken by '{}'", view.viewId_, view.gameObject().name(),
                         it->second->gameObject().name());
    }
    it->second = Ref<NetworkView>(view);
  }
}

void RealtimeClient::unregisterView(const NetworkView& view) {
  auto it = views_.find(view.viewId());
  // The identity check matters after a clash: a view that lost its id to a newer one must not
  // remove the newer one's entry.
  if (it != views_.end() && it->second.get() == &view) views_.erase(it);
}

// --------------------------------------------------------------------- messages

Status RealtimeClient::sendRpc(const NetworkView& view, std::string_view name, MessageTarget target,
                               std::span<const NetArg> args) {
  if (!inRoom_) {
    world_.log().warn("realtime: '{}' not sent: not in a room", name);
    return Status::failure("messages need a room");
  }
  request_.type = RequestType::Rpc;
  request_.viewId = view.viewId();
  request_.name = name;
  request_.target = target;
  // Receivers compare this scene with their own in gate(), so a message is not run in a scene it
  // was not meant for.
  request_.scene = world_.sceneIndex();
  request_.args.assign(args.begin(), args.end());
  return send(request_);
}

// --------------------------------------------------------------------- listeners

void RealtimeClient::addListener(RealtimeListener& listener) {
  // A listener that is also an engine Object is tracked by reference and skipped once destroyed.
  // Any other listener must be removed before it dies, because only its raw pointer is kept.
  // Adding one twice makes it called twice.
  auto* object = dynamic_cast<Object*>(&listener);
  listeners_.push_back({&listener, Ref<Object>(object), object != nullptr});
}

void RealtimeClient::removeListener(RealtimeListener& listener) {
  std::erase_if(listeners_, [&](const ListenerEntry& e) { return e.listener == &listener; });
}

template <class F>
void RealtimeClient::notify(F&& call) {
  // Listeners may come and go inside a callback: walk a copy, skip the removed.
  notifying_ = listeners_;
  for (const ListenerEntry& e : notifying_) {
    if (e.isObject && e.object.destroyed()) continue;
    const bool present = std::any_of(listeners_.begin(), listeners_.end(),
                                     [&](const ListenerEntry& l) { return l.listener == e.listener; });
    if (present) call(*e.listener);
  }
}

// --------------------------------------------------------------------- the frame

void RealtimeClient::deliver() {
  if (pendingDisconnect_) {
    // Cleared before the callbacks, so a new disconnect requested from inside one is not wiped out
    // afterwards.
    pendingDisconnect_ = false;
    notify([&](RealtimeListener& l) { l.onDisconnected(disconnectCause_); });
  }
  ClientTransport* t = transport();
  if (t == nullptr) return;
  if (!offline_ && state_ != State::Disconnected && !t->isOpen()) {
    // State is reset before listeners hear of the loss, so a listener can start a new connection
    // from its callback.
    resetConnection();
    notify([](RealtimeListener& l) { l.onDisconnected("the connection was lost"); });
    return;
  }
  // First what waited for a scene load, in order; new packets queue behind a hold.
  while (!held_.empty() && awaitingScene_ == kNoScene) {
    const auto packet = held_.front();
    // A packet that must wait again stays at the front, as it is popped only once apply() has
    // dealt with it. Applying one may start another scene load, which ends the loop.
    if (!apply(packet)) break;
    held_.pop();
  }
  t->poll([this](std::span<const std::uint8_t> packet) { receive(packet); });
}

void RealtimeClient::receive(std::span<const std::uint8_t> packet) {
  // Once something is held, everything after it queues as well, even what could be applied now. A
  // Destroy therefore cannot overtake the held Instantiate it refers to.
  if (!held_.empty() || !apply(packet)) held_.push(packet, 0.0);
}

void RealtimeClient::render() {
  if (state_ != State::Connected) return;
  const double dt = world_.time().unscaledDeltaTime;
  pingAccumulator_ += dt;
  if (!offline_ && pingAccumulator_ >= settings_.pingInterval) {
    pingAccumulator_ = 0.0;
    ping();
  }
  syncAccumulator_ += dt;
  const double interval = 1.0 / settings_.sendRate;
  if (syncAccumulator_ >= interval) {
    // Carries the remainder over to keep the average rate, but at most one interval. At 20 sends a
    // second, 0.07 s leaves 0.02 s; after a 0.3 s stall 0.05 s remains instead of 0.25 s, so there
    // is one early send and no burst.
    syncAccumulator_ = std::min(syncAccumulator_ - interval, interval);
    if (inRoom_ && !offline_) sendSync();
  }
}

void RealtimeClient::ping() {
  request_.type = RequestType::Ping;
  request_.clientTime = world_.time().unscaledTime;
  (void)send(request_);
}

void RealtimeClient::sendSync() {
  request_.type = RequestType::Sync;
  request_.scene = world_.sceneIndex();
  request_.sync.clear();
  for (const auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    // Sends only views that this client controls, that ask for synchronizing and that are active;
    // the next test leaves out those with nothing to observe.
    if (v == nullptr || !v->synchronize() || !v->isMine() || !v->isActiveAndEnabled()) continue;
    if (!v->observeTransform() && v->observedValueCount() == 0) continue;
    request_.sync.emplace_back();
    v->writeSync(request_.sync.back());
    // Tested after each addition, so a request does not exceed the limit. One tick may send
    // several requests, and the remainder follows after the loop.
    if (request_.sync.size() == WireLimits::kMaxSyncEntries) {
      (void)send(request_);
      request_.sync.clear();
    }
  }
  if (!request_.sync.empty()) (void)send(request_);
}

// --------------------------------------------------------------------- events

bool RealtimeClient::apply(std::span<const std::uint8_t> packet) {
  if (Status s = decodeEvent(packet, event_); !s) {
    world_.log().warn("realtime: dropped a malformed event: {}", s.error());
    // A malformed packet counts as finished, or it would block the held queue for good.
    return true;
  }
  const Event& e = event_;
  switch (e.type) {
    case EventType::Connected: {
      // A second one comes from the server a join was sent on to: its clock, no news.
      const bool already = state_ == State::Connected;
      state_ = State::Connected;
      serverOffset_ = e.serverTime - world_.time().unscaledTime;
      if (!already) notify([](RealtimeListener& l) { l.onConnectedToMaster(); });
      return true;
    }
    case EventType::Error:
      serviceError(e);
      return true;
    case EventType::JoinedLobby:
      inLobby_ = true;
      notify([](RealtimeListener& l) { l.onJoinedLobby(); });
      return true;
    case EventType::LeftLobby:
      inLobby_ = false;
      notify([](RealtimeListener& l) { l.onLeftLobby(); });
      return true;
    case EventType::RoomList: {
      std::vector<RoomInfo> rooms;
      rooms.reserve(e.rooms.size());
      for (const auto& r : e.rooms) {
        rooms.push_back({std::string(r.name), r.playerCount, r.maxPlayers, r.open, r.visible, r.removed, {}});
      }
      notify([&](RealtimeListener& l) { l.onRoomListUpdate(rooms); });
      return true;
    }
    case EventType::CreateRoomFailed:
      requestPending_ = false;
      notify([&](RealtimeListener& l) { l.onCreateRoomFailed(static_cast<int>(e.code), e.text); });
      return true;
    case EventType::JoinRoomFailed:
      requestPending_ = false;
      notify([&](RealtimeListener& l) { l.onJoinRoomFailed(static_cast<int>(e.code), e.text); });
      return true;
    case EventType::JoinedRoom:
      joined(e);
      return true;
    case EventType::LeftRoom:
      leaving_ = false;
      notify([](RealtimeListener& l) { l.onLeftRoom(); });
      return true;
    case EventType::Pong:
      rttSeconds_ = std::max(0.0, world_.time().unscaledTime - e.clientTime);
      // Assumes that the reply took half the round trip. Sent at 10.0 and received at 10.1 with
      // server time 500.0, it gives a round trip of 0.1 and an offset of 500.05 - 10.1 = 489.95.
      serverOffset_ = e.serverTime + rttSeconds_ / 2.0 - world_.time().unscaledTime;
      return true;
    default:
      break;
  }
  if (!inRoom_ || leaving_) return true;  // left already: the room's news is stale
  switch (e.type) {
    case EventType::Rpc:
    case EventType::Instantiate:
    case EventType::Sync:
      // These three refer to objects in a particular scene, so they pass the gate. SceneChanged
      // must not, since it is what starts the load.
      switch (gate(e.scene)) {
        case Gate::Hold:
          return false;
        case Gate::Drop:
          return true;
        case Gate::Deliver:
          break;
      }
      break;
    default:
      break;
  }
  applyRoomEvent(e);
  return true;
}

void RealtimeClient::applyRoomEvent(const Event& e) {
  switch (e.type) {
    case EventType::PlayerEntered:
      return playerEntered(e);
    case EventType::PlayerLeft:
      return playerLeft(e);
    case EventType::MasterSwitched: {
      masterActor_ = e.masterActor;
      if (const NetPlayer* m = player(masterActor_)) {
        // Copied because a callback may change the roster and leave the pointer dangling.
        const NetPlayer copy = *m;
        notify([&](RealtimeListener& l) { l.onMasterClientSwitched(copy); });
      }
      return;
    }
    case EventType::RoomPropertiesChanged:
    case EventType::PlayerPropertiesChanged:
      return propertiesChanged(e);
    case EventType::RoomFlagsChanged:
      roomOpen_ = e.open;
      roomVisible_ = e.visible;
      return;
    case EventType::NicknameChanged:
      if (NetPlayer* p = mutablePlayer(e.actor)) p->nickname = e.nickname;
      return;
    case EventType::Rpc:
      return rpcReceived(e);
    case EventType::Instantiate:
      return spawnReceived(e);
    case EventType::Destroy:
      return destroyReceived(e);
    case EventType::Sync:
      return syncReceived(e);
    case EventType::SceneChanged:
      return sceneChanged(e.scene);
    default:
      world_.log().warn("realtime: unexpected event {}", eventTypeName(e.type));
  }
}

// Replaces all room state with the snapshot in the event, after a create, a join or a rejoin.
// localActor_ must be set before the player loop, which uses it to recognise the local entry.
void RealtimeClient::joined(const Event& e) {
  requestPending_ = false;
  inRoom_ = true;
  inLobby_ = false;
  roomName_ = e.roomName;
  roomMaxPlayers_ = e.maxPlayers;
  roomOpen_ = e.open;
  roomVisible_ = e.visible;
  roomTtlMs_ = e.playerTtlMs;
  toProperties(e.roomProps, roomProps_);
  localActor_ = e.actor;
  masterActor_ = e.masterActor;
  rejoinTokens_[roomName_] = e.rejoinToken;
  nextViewOffset_ = 1;
  players_.clear();
  inactivePlayers_.clear();
  for (const PlayerEntry& p : e.players) {
    NetPlayer np;
    np.actor = p.actor;
    np.nickname = p.nickname;
    np.inactive = p.inactive;
    np.isLocal = p.actor == localActor_;
    toProperties(p.props, np.props);
    if (np.isLocal) {
      local_.actor = np.actor;
      // The room's version of the local properties replaces the one kept here.
      local_.props = np.props;
    }
    (np.inactive ? inactivePlayers_ : players_).push_back(std::move(np));
  }
  // Comes before the announcement, so in onJoinedRoom the room's scene is known and any load it
  // needs has been requested.
  sceneChanged(e.scene);
  const bool announce = !suppressJoined_;
  if (announce) notify([](RealtimeListener& l) { l.onJoinedRoom(); });
}

void RealtimeClient::playerEntered(const Event& e) {
  const PlayerEntry& p = e.players.front();
  // A returning player may still be listed as inactive under the same actor number. Clearing both
  // lists first keeps one entry for each actor.
  std::erase_if(inactivePlayers_, [&](const NetPlayer& q) { return q.actor == p.actor; });
  std::erase_if(players_, [&](const NetPlayer& q) { return q.actor == p.actor; });
  NetPlayer np;
  np.actor = p.actor;
  np.nickname = p.nickname;
  toProperties(p.props, np.props);
  // Keeps players_ ordered by actor number: with 1 and 4 present, actor 3 goes in before 4. The
  // search relies on that order, and joined() takes it over from the event as it stands.
  auto at = std::lower_bound(players_.begin(), players_.end(), np.actor,
                             [](const NetPlayer& q, ActorNumber a) { return q.actor < a; });
  const NetPlayer& added = *players_.insert(at, std::move(np));
  const NetPlayer copy = added;
  notify([&](RealtimeListener& l) { l.onPlayerEntered(copy); });
}

void RealtimeClient::playerLeft(const Event& e) {
  auto it = std::find_if(players_.begin(), players_.end(), [&](const NetPlayer& q) { return q.actor == e.actor; });
  if (it == players_.end()) return;
  NetPlayer gone = std::move(*it);
  players_.erase(it);
  gone.inactive = e.becomeInactive;
  // A player who may come back stays findable through player(), while one who left for good is
  // forgotten after the callback.
  if (gone.inactive) inactivePlayers_.push_back(gone);
  notify([&](RealtimeListener& l) { l.onPlayerLeft(gone); });
}

void RealtimeClient::propertiesChanged(const Event& e) {
  const bool room = e.type == EventType::RoomPropertiesChanged;
  toProperties(room ? e.roomProps : e.playerProps, changed_);
  if (room) {
    // Changes are merged key by key, so properties not named in the event keep their values.
    // Listeners receive just the changed ones.
    for (const auto& [k, v] : changed_) roomProps_[k] = v;
    notify([&](RealtimeListener& l) { l.onRoomPropertiesChanged(changed_); });
    return;
  }
  NetPlayer* p = mutablePlayer(e.actor);
  if (p == nullptr) return;
  for (const auto& [k, v] : changed_) p->props[k] = v;
  // Brings local_ up to date as well, since score() and the next join read the local properties
  // from there.
  if (p->actor == localActor_) local_.props = p->props;
  const NetPlayer copy = *p;
  notify([&](RealtimeListener& l) { l.onPlayerPropertiesChanged(copy, changed_); });
}

void RealtimeClient::serviceError(const Event& e) {
  world_.log().warn("realtime: the service refused a request: {}", e.text);
  // A refused spawn exists only here: take it back.
  if (e.viewId != kNoView) {
    if (auto it = spawned_.find(e.viewId); it != spawned_.end()) {
      if (GameObject* o = it->second.root.get()) world_.destroy(*o);
      spawned_.erase(it);
    }
  }
  notify([&](RealtimeListener& l) { l.onServiceError(e.text); });
}

void RealtimeClient::rpcReceived(const Event& e) {
  NetworkView* view = findView(e.viewId);
  if (view == nullptr) {
    world_.log().debug("realtime: '{}' for view {} dropped: no such view here", e.name, e.viewId);
    return;
  }
  const MessageInfo info{e.actor, e.serverTime, view};
  if (!view->dispatch(e.name, e.args, info)) {
    world_.log().debug("realtime: view {} has no handler for '{}'", e.viewId, e.name);
  }
}

void RealtimeClient::spawnReceived(const Event& e) {
  // Skips a repeated spawn, which would otherwise build a second object under ids already in use.
  if (spawned_.count(e.firstViewId) != 0) return;
  int count = 0;
  GameObject* root = build(e.path, e.position, e.rotation, e.actor, e.firstViewId, count);
  // A differing view count is logged but the object stays, with its views numbered by the prefab
  // as it is here.
  if (root != nullptr && count != e.viewCount) {
    world_.log().error("realtime: '{}' has {} views here but {} at its owner", e.path, count, e.viewCount);
  }
}

void RealtimeClient::destroyReceived(const Event& e) {
  auto it = spawned_.find(e.firstViewId);
  if (it == spawned_.end()) return;
  if (GameObject* o = it->second.root.get()) world_.destroy(*o);
  spawned_.erase(it);
}

void RealtimeClient::syncReceived(const Event& e) {
  const float interval = 1.0f / static_cast<float>(settings_.sendRate);
  for (const SyncEntry& s : e.sync) {
    NetworkView* v = findView(s.viewId);
    // Views this client controls are left out, so an incoming update cannot overwrite the state it
    // sends itself.
    if (v != nullptr && !v->isMine()) v->readSync(s, interval);
  }
}

void RealtimeClient::toProperties(const std::vector<PropertyEntry>& entries, Properties& out) {
  out.clear();
  for (const auto& p : entries) out[std::string(p.key)] = toProperty(p.value);
}

void RealtimeClient::toEntries(const Properties& props, std::vector<PropertyEntry>& out) {
  out.clear();
  for (const auto& [k, v] : props) out.push_back({k, toArg(v)});
}

// Uses the plain world destroy when the world has no realtime client or the object was not spawned
// over the network.
void destroyOverNetwork(GameObject& object) {
  RealtimeClient* net = object.world().system<RealtimeClient>();
  if (net != nullptr && net->destroy(object).ok()) return;
  object.world().destroy(object);
}

}  // namespace skirmish
