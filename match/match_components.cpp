#include "match/match_components.h"

#include "match/arena_manager.h"
#include "match/arena_room_callbacks.h"
#include "match/arena_rpc_functions.h"
#include "match/gui_controller.h"
#include "match/home_conrtoller.h"
#include "match/match_properties.h"
#include "match/time_counter.h"

namespace skirmish {

void registerMatchComponents(ComponentRegistry& registry) {
  registry.add<ArenaManager>("ArenaManager");
  registry.add<ArenaRPC_Functions>("ArenaRPC_Functions");
  registry.add<ArenaRoomCallbacks>("ArenaRoomCallbacks");
  registry.add<ArenaCompetitiveController>("ArenaCompetitiveController");
  registry.add<GUIController>("GUIController");
  registry.add<HomeConrtoller>("HomeConrtoller");
  registry.add<MatchProperties>("MatchProperties");
  registry.add<TimeCounter>("TimeCounter");
}

}  // namespace skirmish
