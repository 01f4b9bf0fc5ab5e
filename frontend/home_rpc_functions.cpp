/*
 * Registers three named message handlers on the object's network view and sends the same three
 * messages through it. Outgoing calls go through send, which addresses the other clients; incoming
 * ones must pass fromMaster before they reach HomeManager or LobbyMainPanel. The handlers look
 * those two up when a message arrives, and the message is dropped if its target is absent.
 */
#include "frontend/home_rpc_functions.h"

#include "common/types.h"
#include "frontend/home_manager.h"
#include "frontend/lobby_main_panel.h"

namespace skirmish {

void HomeRPCFunctions::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  NetworkView* v = gameObject().getComponent<NetworkView>();
  if (v == nullptr) return world().log().error("HomeRPCFunctions on '{}' has no network view", gameObject().name());
  view_ = Ref<NetworkView>(*v);
  v->handle<>(*this, "RPC_StartMatching", [this](const MessageInfo& info) {
    if (!fromMaster("RPC_StartMatching", info)) return;
    if (HomeManager* home = HomeManager::instan(world())) home->StartMatching();
  });
  // The name is matched as text, so its spelling has to stay the same here and in SendSwitchScene.
  v->handle<int>(*this, "RPC_SwithScene", [this](int scene, const MessageInfo& info) {
    if (!fromMaster("RPC_SwithScene", info)) return;
    // Checked before SwitchScene because the number comes from the network; the highest accepted
    // scene is kHomeScene + kModeCount.
    if (scene < 0 || scene >= kHomeScene + 1 + kModeCount) {
      return world().log().warn("RPC_SwithScene to scene {} dropped: no such scene", scene);
    }
    if (HomeManager* home = HomeManager::instan(world())) home->SwitchScene(scene);
  });
  v->handle<std::string_view>(*this, "RPC_KickPlayer", [this](std::string_view nickname, const MessageInfo& info) {
    if (!fromMaster("RPC_KickPlayer", info)) return;
    if (LobbyMainPanel* lobby = LobbyMainPanel::instan(world())) lobby->KickPlayer(nickname);
  });
}

void HomeRPCFunctions::onDestroy() { world().releaseSingleton(*this); }

template <class... A>
void HomeRPCFunctions::send(std::string_view name, const A&... args) {
  // view_ stays empty when awake found no network view, so sending then does nothing.
  NetworkView* v = view_.get();
  if (v == nullptr) return;
  if (Status s = v->rpc(name, MessageTarget::Others, args...); !s)
    world().log().warn("{} not sent: {}", name, s.error());
}

void HomeRPCFunctions::SendStartMatching() { send("RPC_StartMatching"); }
void HomeRPCFunctions::SendSwitchScene(int scene) { send("RPC_SwithScene", scene); }
void HomeRPCFunctions::KickPlayer(const std::string& nickname) { send("RPC_KickPlayer", nickname); }

// Without a realtime client there is no master to compare with, so the message is refused and
// logged.
bool HomeRPCFunctions::fromMaster(std::string_view name, const MessageInfo& info) const {
  const RealtimeClient* net = world().system<RealtimeClient>();
  if (net != nullptr && info.sender == net->masterActor()) return true;
  world().log().warn("{} from actor {} dropped: only the master client sends it", name, info.sender);
  return false;
}

}  // namespace skirmish
