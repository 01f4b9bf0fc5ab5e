#pragma once
// The room lobby's part in the home scene that matching needs: scene following, the
// hero a player shows as its property, the arena's actor lists, and the disconnect a
// quick battle asks for, after which the match is started offline. The room list, room
// creation and the room view grow here.
//
// Settings: {"type": "LobbyMainPanel", "InsideRoomPanel": "Canvas/InsideRoomPanel",
// "PanelOutRoom": ..., "txtOutRoomMess": ...}.

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/realtime.h"
#include "platform/ui.h"

namespace skirmish {

// The player property keys of the game.
struct LobbyKeys {
  static constexpr std::string_view PLAYER_READY = "IsPlayerReady";
  static constexpr std::string_view PLAYER_LOADED_LEVEL = "PlayerLoadedLevel";
  static constexpr std::string_view PLAYER_TEAM = "PlayerTeam";
  static constexpr std::string_view PLAYER_HERO = "PlayerHero";
  static constexpr std::string_view PLAYER_LIVES = "PlayerLives";
};

class LobbyMainPanel final : public Component, public RealtimeListener {
 public:
  static LobbyMainPanel* instan(World& world) { return world.singleton<LobbyMainPanel>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;
  bool invokeMethod(std::string_view method) override;

  // The hero shown at home travels as "PlayerHero", in a room and with the next join.
  void ChangeHero(int heroID);
  // The arena's actor lists in RunState: [1] offline, else every player of the room.
  void SetListActorNumber();
  // "RPC_KickPlayer" from the master: the player of that nickname leaves the room.
  void KickPlayer(std::string_view nameKick, std::string_view content = {});
  void TurnoffPanelOutRoom();

  void onDisconnected(std::string_view cause) override;

  // A disconnect asked for to start an offline match.
  bool loadScene = false;
  Ref<GameObject> InsideRoomPanel;

  static constexpr std::string_view kKickedMessage = "You have been kicked out of this room!";

 private:
  RealtimeClient* net() const { return world().system<RealtimeClient>(); }

  Ref<GameObject> panelOutRoom_;
  Ref<ui::Text> txtOutRoomMess_;
  bool listening_ = false;
};

}  // namespace skirmish
