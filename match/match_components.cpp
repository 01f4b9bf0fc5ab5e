#include "match/match_components.h"

#include "match/arena_manager.h"
#include "match/arena_messages.h"
#include "match/arena_room_callbacks.h"
#include "match/base_gate.h"
#include "match/hud.h"
#include "match/match_clock.h"
#include "match/match_roster.h"

namespace skirmish {

void registerMatchComponents(ComponentRegistry& registry) {
  registry.add<ArenaManager>("ArenaManager");
  registry.add<ArenaMessages>("ArenaRPC_Functions");
  registry.add<ArenaRoomCallbacks>("ArenaRoomCallbacks");
  registry.add<Hud>("GUIController");
  registry.add<BaseGate>("HomeConrtoller");
  registry.add<MatchRoster>("MatchProperties");
  registry.add<MatchClock>("TimeCounter");
}

}  // namespace skirmish
