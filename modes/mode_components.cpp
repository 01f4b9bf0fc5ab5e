/*
 * Ties the type names written in scenes and templates to the component classes of the modes, so
 * that the registry can find a class by its name.
 */
#include "modes/mode_components.h"

#include "modes/ctf/arena_ctf_controller.h"
#include "modes/ctf/briefcase.h"
#include "modes/ctf/capture_zone.h"
#include "modes/ctf/home_zone.h"
#include "modes/mode_result_stand_in.h"
#include "modes/payload/arena_payload_manager.h"
#include "modes/payload/bomb_cart_controller.h"
#include "modes/payload/payload_room_callbacks.h"
#include "modes/payload/track_follower.h"
#include "modes/robots/arena_robot_waves_controller.h"
#include "modes/robots/robot_controller.h"
#include "modes/team_fight/arena_competitive_controller.h"

namespace skirmish {

void registerModeComponents(ComponentRegistry& registry) {
  registry.add<ArenaCompetitiveController>("ArenaCompetitiveController");
  registry.add<ArenaRobotWavesController>("ArenaRobotWavesController");
  registry.add<RobotController>("RobotController");
  registry.add<ModeResultStandIn>("ModeResultStandIn");
  registry.add<ArenaCTFController>("ArenaCTFController");
  // The string is what the scene data uses and need not match the class: this one, CaptureZone,
  // HomeZone and TrackFollower are registered under other names. Renaming a class is free, but
  // changing a string means changing the scenes that use it.
  registry.add<Briefcase>("ValiController");
  registry.add<CaptureZone>("CTFCheckWin");
  registry.add<HomeZone>("HomeCTFController");
  registry.add<ArenaPayloadManager>("ArenaPayloadManager");
  registry.add<BombCartController>("BombCartController");
  registry.add<PayloadRoomCallbacks>("PayloadRoomCallbacks");
  registry.add<TrackFollower>("CoasterfollowerAdv");
}

}  // namespace skirmish
