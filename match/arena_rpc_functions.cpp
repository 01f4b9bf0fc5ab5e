/*
 * Carries the arena's messages both ways over one NetworkView. Outgoing calls go through send with
 * a name, a target and arguments; incoming ones reach handlers that awake registers, which for the
 * match messages check the sender and then call the ArenaManager present at that moment. Names are
 * plain strings, so a sender and its registration must agree to the letter. Apart from the load
 * notice, messages go to Others, so the sending client's own handler does not run for them.
 */
#include "match/arena_rpc_functions.h"

#include "match/arena_manager.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

// The view is looked up once and kept. If there is none, the error is logged here, no handler is
// registered, and each later send returns without a word.
void ArenaRPC_Functions::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  view_ = gameObject().getComponent<NetworkView>();
  // Messages held for this scene are handed over in the first frame after the load,
  // before any start call: the handlers must be there already.
  if (NetworkView* v = view_.get()) {
    registerMatchMessages(*v);
    registerModeMessages(*v);
  } else {
    world().log().error("ArenaRPC_Functions on '{}' has no network view", gameObject().name());
  }
}

void ArenaRPC_Functions::onDestroy() { world().releaseSingleton(*this); }

// The one path that all senders share. It returns nothing, so a caller cannot tell that a message
// did not go out: a missing view is passed over silently and a failed rpc only leaves a warning in
// the log.
template <class... A>
void ArenaRPC_Functions::send(std::string_view name, MessageTarget target, const A&... args) {
  NetworkView* v = view_.get();
  if (v == nullptr) return;
  if (Status s = v->rpc(name, target, args...); !s) world().log().warn("{} not sent: {}", name, s.error());
}

// AllBuffered, unlike the Others used below, also brings the notice to this client itself and to
// clients that join later, so a latecomer still learns who has loaded.
void ArenaRPC_Functions::OnThisLoaded(int mActor) { send("ThisLoadedScene", MessageTarget::AllBuffered, mActor); }
void ArenaRPC_Functions::SendSpawnBot() { send("RPC_SpawnBot", MessageTarget::Others); }
void ArenaRPC_Functions::SendStartBattle() { send("RPC_StartBattle", MessageTarget::Others); }
void ArenaRPC_Functions::SendEndGame() { send("RPC_EndGame", MessageTarget::Others); }
void ArenaRPC_Functions::SendSetVali(int team, int state) {
  send("RPC_SetValiState", MessageTarget::Others, team, state);
}
void ArenaRPC_Functions::SendOnAValiDone(int team) { send("RPC_OnAValiDone", MessageTarget::Others, team); }
void ArenaRPC_Functions::SendDeployPayload() { send("RPC_DeployPayload", MessageTarget::Others); }
void ArenaRPC_Functions::SendSetImposter(const std::string& list) {
  send("RPC_SetImposter", MessageTarget::Others, list);
}
void ArenaRPC_Functions::SendSettask(const std::string& list) { send("RPC_SetTask", MessageTarget::Others, list); }
void ArenaRPC_Functions::SendOnATaskDone(const std::string& id) { send("RPC_OnATaskDone", MessageTarget::Others, id); }
void ArenaRPC_Functions::SendKillAmongUs(int killerID, int deathID) {
  send("RPC_KillBuImposter", MessageTarget::Others, killerID, deathID);
}
void ArenaRPC_Functions::SendDiscord() { send("RPC_Discord", MessageTarget::Others); }
void ArenaRPC_Functions::SendVotePhase() { send("RPC_VotePhase", MessageTarget::Others); }
void ArenaRPC_Functions::SendVote(const std::string& mName, const std::string& otherName) {
  send("RPC_Vote", MessageTarget::Others, mName, otherName);
}
void ArenaRPC_Functions::SendSkipVote(const std::string& name) { send("RPC_SkipVote", MessageTarget::Others, name); }
void ArenaRPC_Functions::SendEndVote(int playerDeath) { send("RPC_EndVote", MessageTarget::Others, playerDeath); }
void ArenaRPC_Functions::SendDatBomb(float x, float y, float z, const std::string& id) {
  send("RPC_DatBomb", MessageTarget::Others, x, y, z, id);
}
void ArenaRPC_Functions::SendSetupEndGameAmong(int teamWin) {
  send("RPC_SetupEndGameAmongUs", MessageTarget::Others, teamWin);
}
void ArenaRPC_Functions::SendStartTimeLine() { send("RPC_StartTimeLine", MessageTarget::Others); }
// The message name is matched as text, odd spelling included: registerModeMessages holds the same
// string, and changing just one of the two would part the message from its handler.
void ArenaRPC_Functions::SendSetStartBomb(bool state) { send("RPC_SetSatrtBoom", MessageTarget::Others, state); }
void ArenaRPC_Functions::SendSetSpawnBot(bool state) { send("RPC_SetSpawnBot", MessageTarget::Others, state); }
void ArenaRPC_Functions::SendPlayAudio(int audio) { send("RPC_PlayAudio", MessageTarget::Others, audio); }
void ArenaRPC_Functions::SendStartTank() { send("RPC_StartTank", MessageTarget::Others); }
void ArenaRPC_Functions::SendTankGo() { send("RPC_TankGo", MessageTarget::Others); }

// The sender is compared with the master at the time of handling, not of sending: a message from a
// master that has been replaced in the meantime is dropped with a warning. Without a realtime
// client nothing passes.
bool ArenaRPC_Functions::fromMaster(std::string_view name, const MessageInfo& info) const {
  const RealtimeClient* net = world().system<RealtimeClient>();
  if (net != nullptr && info.sender == net->masterActor()) return true;
  world().log().warn("{} from actor {} dropped: only the master client sends it", name, info.sender);
  return false;
}

void ArenaRPC_Functions::modeMissing(std::string_view name) const {
  world().log().warn("{} dropped: this arena has no controller of that mode", name);
}

// The arena is looked up anew for each message and not captured, so a message that arrives while
// there is no ArenaManager is ignored.
void ArenaRPC_Functions::registerMatchMessages(NetworkView& v) {
  v.handle<int>(*this, "ThisLoadedScene", [this](int actor, const MessageInfo& info) {
    // A client reports itself only: a notice naming another actor is forged.
    if (actor != info.sender) {
      world().log().warn("ThisLoadedScene for actor {} from actor {} dropped", actor, info.sender);
      return;
    }
    if (ArenaManager* arena = ArenaManager::instan(world())) arena->CheckAllLoaded(actor);
  });
  // Spawning need not follow at once: OnSpawnBotMessage puts it off while playersHeroesIn is
  // false.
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

void ArenaRPC_Functions::registerModeMessages(NetworkView& v) {
  // The mode controllers take these over as each mode is built; until then an arena has
  // no controller to hand them to.
  for (const char* name : {"RPC_SetValiState", "RPC_OnAValiDone", "RPC_DeployPayload", "RPC_SetImposter", "RPC_SetTask",
                           "RPC_OnATaskDone", "RPC_KillBuImposter", "RPC_Discord", "RPC_VotePhase", "RPC_Vote",
                           "RPC_SkipVote", "RPC_EndVote", "RPC_DatBomb", "RPC_SetupEndGameAmongUs", "RPC_StartTimeLine",
                           "RPC_SetSatrtBoom", "RPC_SetSpawnBot", "RPC_StartTank", "RPC_TankGo"}) {
    // Each handler captures its own copy of the name, so the warning still shows the right message
    // after the loop has ended.
    std::string label = name;
    // setHandler takes the arguments as a raw span, so one handler shape fits messages with
    // different argument lists.
    v.setHandler(*this, name, [this, label](std::span<const NetArg>, const MessageInfo&) { modeMissing(label); });
  }
}

}  // namespace skirmish
