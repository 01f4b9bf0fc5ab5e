/*
 * Listens to the realtime client for disconnects and acts on the local player's place in the room.
 * The component claims its singleton slot and registers as a listener in awake, and undoes both in
 * onDestroy. A disconnect matters only while loadScene is set: it then switches the client to
 * offline mode and has HomeManager start the match.
 */
#include "frontend/lobby_main_panel.h"

#include <algorithm>

#include "frontend/home_manager.h"
#include "frontend/run_state.h"

namespace skirmish {

void LobbyMainPanel::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("InsideRoomPanel", InsideRoomPanel);
  config.object("PanelOutRoom", panelOutRoom_);
  config.component("txtOutRoomMess", txtOutRoomMess_);
}

void LobbyMainPanel::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  RealtimeClient* n = net();
  if (n == nullptr) return world().log().error("lobby: this world has no realtime client");
  // Clients of a room follow the master into the arena.
  n->setAutomaticallySyncScene(true);
  n->addListener(*this);
  listening_ = true;
}

void LobbyMainPanel::onDestroy() {
  // listening_ is set only after addListener, so a component whose awake ended early has nothing
  // to remove.
  if (RealtimeClient* n = net(); n != nullptr && listening_) n->removeListener(*this);
  world().releaseSingleton(*this);
}

bool LobbyMainPanel::invokeMethod(std::string_view method) {
  if (method == "TurnoffPanelOutRoom") return TurnoffPanelOutRoom(), true;
  return false;
}

void LobbyMainPanel::ChangeHero(int heroID) {
  if (RealtimeClient* n = net()) (void)n->setLocalPlayerProperties({{std::string(LobbyKeys::PLAYER_HERO), heroID}});
}

void LobbyMainPanel::SetListActorNumber() {
  RunState* gm = RunState::instan(world());
  const RealtimeClient* n = net();
  if (gm == nullptr) return;
  gm->roomActors.clear();
  gm->roomPlayer.clear();
  if (n == nullptr || n->offlineMode()) {
    gm->roomActors = {1};
    gm->roomPlayer = {1};
    return;
  }
  for (const NetPlayer& p : n->players()) {
    gm->roomActors.push_back(p.actor);
    gm->roomPlayer.push_back(p.actor);
  }
  // Only roomActors is sorted: players listed as 3, 1, 2 give roomActors 1, 2, 3 while roomPlayer
  // keeps 3, 1, 2.
  std::sort(gm->roomActors.begin(), gm->roomActors.end());
}

void LobbyMainPanel::KickPlayer(std::string_view nameKick, std::string_view content) {
  RealtimeClient* n = net();
  // The kick message goes to the other clients without naming a receiver, so each compares the
  // name with its own nickname and ignores a mismatch.
  if (n == nullptr || n->nickname() != nameKick) return;
  n->leaveRoom();
  if (ui::Text* t = txtOutRoomMess_.get()) t->setText(std::string(content.empty() ? kKickedMessage : content));
  if (GameObject* p = panelOutRoom_.get()) p->setActive(true);
}

void LobbyMainPanel::TurnoffPanelOutRoom() {
  if (GameObject* p = panelOutRoom_.get()) p->setActive(false);
}

void LobbyMainPanel::onDisconnected(std::string_view) {
  if (!loadScene) return;
  // The quick battle or a lone start left the service: the match is played offline.
  loadScene = false;
  // Offline mode is set first so that StartMatching already finds the client offline.
  if (RealtimeClient* n = net()) n->setOfflineMode(true);
  if (HomeManager* home = HomeManager::instan(world())) home->StartMatching();
}

}  // namespace skirmish
