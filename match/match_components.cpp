/*
 * Fills the component registry so that a scene's type names can be turned into the match's C++
 * classes. It is one function of plain add calls, each tying a class to a string, and it keeps no
 * state of its own.
 */
#include "match/match_components.h"

#include "match/arena_manager.h"
#include "match/arena_messages.h"
#include "match/arena_room_callbacks.h"
#include "match/base_gate.h"
#include "match/camera_controller.h"
#include "match/camera_follow.h"
#include "match/camera_overview_rotate.h"
#include "match/camera_shake.h"
#include "match/coin_end_game.h"
#include "match/dance_button.h"
#include "match/desktop_controls.h"
#include "match/free_camera_button.h"
#include "match/hud.h"
#include "match/match_clock.h"
#include "match/match_roster.h"
#include "match/ui_on_health_controller.h"

namespace skirmish {

void registerMatchComponents(ComponentRegistry& registry) {
  registry.add<ArenaManager>("ArenaManager");
  // The string, not the class name, is what a scene must spell. Several differ from their class,
  // such as this one and "HomeConrtoller" for BaseGate, so renaming a class must leave its string
  // alone.
  registry.add<ArenaMessages>("ArenaRPC_Functions");
  registry.add<ArenaRoomCallbacks>("ArenaRoomCallbacks");
  registry.add<Hud>("GUIController");
  registry.add<BaseGate>("HomeConrtoller");
  registry.add<CoinEndGame>("CoinEndGame");
  registry.add<MatchRoster>("MatchProperties");
  registry.add<MatchClock>("TimeCounter");
  registry.add<CameraController>("CameraController");
  registry.add<FreeCameraButton>("FreeCameraButton");
  registry.add<CameraOverviewRotate>("CameraOverviewRotate");
  registry.add<CameraShake>("CameraShake");
  registry.add<CameraFollow>("CameraFollow");
  registry.add<DanceButton>("DanceButton");
  registry.add<DesktopControls>("DesktopControls");
  registry.add<UIOnHealthController>("UIOnHealthController");
}

}  // namespace skirmish
