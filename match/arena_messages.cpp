/*
 * Turns calls on this client into named network messages and arriving messages back into calls on
 * the arena. Each Send method passes through one template to the network view that awake looks up,
 * and awake also registers the handlers there. Match messages go to the ArenaManager, looked up on
 * each arrival and skipped if absent; mode messages get a logging fallback unless a handler is
 * already set. The name strings tie both ends together, so a rename must change sender and
 * receiver alike.
 */
#include "match/arena_messages.h"

#include "match/arena_manager.h"
#include "platform/realtime.h"

namespace skirmish {

void ArenaMessages::awake() {
  // The copy that wakes last takes the singleton, so instance() reaches the newest arena even
  // while an older one still exists.
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  view_ = gameObject().getComponent<NetworkView>();
  // Messages held for this scene are handed over in the first frame after the load,
  // before any start call: the handlers must be there already.
  if (NetworkView* v = view_.get()) {
    registerMatchMessages(*v);
    registerModeMessages(*v);
  } else {
    world().log().error("ArenaMessages on '{}' has no network view", gameObject().name());
  }
}

void ArenaMessages::onDestroy() { world().releaseSingleton(*this); }

// Without a view this returns quietly, since awake has already logged the error. A failed send is
// logged but not retried, and the caller is not told.
template <class... A>
void ArenaMessages::send(std::string_view name, MessageTarget target, const A&... args) {
  NetworkView* v = view_.get();
  if (v == nullptr) return;
  if (Status s = v->rpc(name, target, args...); !s) world().log().warn("{} not sent: {}", name, s.error());
}

// Targets everyone rather than Others, so the sender's own notice also comes back through the
// handler and is counted by CheckAllLoaded like the rest.
void ArenaMessages::OnThisLoaded(int mActor) { send("ThisLoadedScene", MessageTarget::AllBuffered, mActor); }
// With Others as the target the handler does not run on the sending client, which has to take the
// same step itself.
void ArenaMessages::SendSpawnBot() { send("RPC_SpawnBot", MessageTarget::Others); }
void ArenaMessages::SendStartBattle() { send("RPC_StartBattle", MessageTarget::Others); }
void ArenaMessages::SendEndGame() { send("RPC_EndGame", MessageTarget::Others); }
void ArenaMessages::SendSetVali(int team, int state) { send("RPC_SetValiState", MessageTarget::Others, team, state); }
void ArenaMessages::SendOnAValiDone(int team) { send("RPC_OnAValiDone", MessageTarget::Others, team); }
void ArenaMessages::SendDeployPayload() { send("RPC_DeployPayload", MessageTarget::Others); }
void ArenaMessages::SendSetImposter(const std::string& list) { send("RPC_SetImposter", MessageTarget::Others, list); }
void ArenaMessages::SendSettask(const std::string& list) { send("RPC_SetTask", MessageTarget::Others, list); }
void ArenaMessages::SendOnATaskDone(const std::string& id) { send("RPC_OnATaskDone", MessageTarget::Others, id); }
// Killer first, dead player second: both are plain ints, so swapped arguments would still compile
// and send.
void ArenaMessages::SendKillImpostor(int killerID, int deathID) {
  send("RPC_KillBuImposter", MessageTarget::Others, killerID, deathID);
}
void ArenaMessages::SendDiscord() { send("RPC_Discord", MessageTarget::Others); }
void ArenaMessages::SendVotePhase() { send("RPC_VotePhase", MessageTarget::Others); }
void ArenaMessages::SendVote(const std::string& mName, const std::string& otherName) {
  send("RPC_Vote", MessageTarget::Others, mName, otherName);
}
void ArenaMessages::SendSkipVote(const std::string& name) { send("RPC_SkipVote", MessageTarget::Others, name); }
void ArenaMessages::SendEndVote(int playerDeath) { send("RPC_EndVote", MessageTarget::Others, playerDeath); }
void ArenaMessages::SendDatBomb(float x, float y, float z, const std::string& id) {
  send("RPC_DatBomb", MessageTarget::Others, x, y, z, id);
}
void ArenaMessages::SendSetupEndGameImpostor(int teamWin) {
  send("RPC_SetupEndGameImpostor", MessageTarget::Others, teamWin);
}
void ArenaMessages::SendStartTimeLine() { send("RPC_StartTimeLine", MessageTarget::Others); }
// The string's spelling is the message's name and matches the list in registerModeMessages;
// changing it here alone would break that match.
void ArenaMessages::SendSetStartBomb(bool state) { send("RPC_SetSatrtBoom", MessageTarget::Others, state); }
void ArenaMessages::SendSetSpawnBot(bool state) { send("RPC_SetSpawnBot", MessageTarget::Others, state); }
void ArenaMessages::SendPlayAudio(int audio) { send("RPC_PlayAudio", MessageTarget::Others, audio); }
void ArenaMessages::SendStartTank() { send("RPC_StartTank", MessageTarget::Others); }
void ArenaMessages::SendTankGo() { send("RPC_TankGo", MessageTarget::Others); }

// Compares the sender with whoever is master on arrival: if actor 2 is master by then, a message
// from actor 1 returns false, even if actor 1 was master when sending it. With no realtime client
// the result is false too.
bool sentByMaster(World& world, std::string_view name, const MessageInfo& info) {
  const RealtimeClient* net = world.system<RealtimeClient>();
  if (net != nullptr && info.sender == net->masterActor()) return true;
  world.log().warn("{} from actor {} dropped: only the master client sends it", name, info.sender);
  return false;
}

bool ArenaMessages::fromMaster(std::string_view name, const MessageInfo& info) const {
  return sentByMaster(world(), name, info);
}

void ArenaMessages::modeMissing(std::string_view name) const {
  world().log().warn("{} dropped: this arena has no controller of that mode", name);
}

void ArenaMessages::registerMatchMessages(NetworkView& v) {
  // No master check here, because every client reports its own load: actor 3 sending 3 is passed
  // on, actor 3 sending 4 is dropped.
  v.handle<int>(*this, "ThisLoadedScene", [this](int actor, const MessageInfo& info) {
    // A client reports itself only: a notice naming another actor is forged.
    if (actor != info.sender) {
      world().log().warn("ThisLoadedScene for actor {} from actor {} dropped", actor, info.sender);
      return;
    }
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->CheckAllLoaded(actor);
  });
  v.handle<>(*this, "RPC_SpawnBot", [this](const MessageInfo& info) {
    if (!fromMaster("RPC_SpawnBot", info)) return;
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->OnSpawnBotMessage();
  });
  v.handle<>(*this, "RPC_StartBattle", [this](const MessageInfo& info) {
    if (!fromMaster("RPC_StartBattle", info)) return;
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->StartBattle();
  });
  v.handle<>(*this, "RPC_EndGame", [this](const MessageInfo& info) {
    if (!fromMaster("RPC_EndGame", info)) return;
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->OnEndGameMessage();
  });
  v.handle<int>(*this, "RPC_PlayAudio", [this](int audio, const MessageInfo& info) {
    if (!fromMaster("RPC_PlayAudio", info)) return;
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->PlayAudio(audio);
  });
}

void ArenaMessages::registerModeMessages(NetworkView& v) {
  // The mode controllers take these over as each mode is built (whichever wakes first);
  // until then an arena has no controller to hand them to.
  for (const char* name : {"RPC_SetValiState", "RPC_OnAValiDone", "RPC_DeployPayload", "RPC_SetImposter", "RPC_SetTask",
                           "RPC_OnATaskDone", "RPC_KillBuImposter", "RPC_Discord", "RPC_VotePhase", "RPC_Vote",
                           "RPC_SkipVote", "RPC_EndVote", "RPC_DatBomb", "RPC_SetupEndGameImpostor",
                           "RPC_StartTimeLine", "RPC_SetSatrtBoom", "RPC_SetSpawnBot", "RPC_StartTank", "RPC_TankGo"}) {
    // A mode controller that woke earlier already has its handler on this view; skipping the name
    // keeps the fallback from replacing it.
    if (v.handles(name)) continue;
    std::string label = name;
    // Taking the raw argument span lets one fallback serve messages with different argument lists.
    v.setHandler(*this, name, [this, label](std::span<const NetArg>, const MessageInfo&) { modeMissing(label); });
  }
}

}  // namespace skirmish
