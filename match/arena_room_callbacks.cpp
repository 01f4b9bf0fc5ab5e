/*
 * Takes this client out of the match when the master client changes or the connection drops, by
 * calling SetupButton on the arena if one exists. It listens to the realtime client only while
 * enabled.
 */
#include "match/arena_room_callbacks.h"

#include "match/arena_manager.h"
#include "platform/realtime.h"

namespace skirmish {

void ArenaRoomCallbacks::onEnable() {
  if (RealtimeClient* net = world().system<RealtimeClient>()) net->addListener(*this);
}

void ArenaRoomCallbacks::onDisable() {
  if (RealtimeClient* net = world().system<RealtimeClient>()) net->removeListener(*this);
}

// The match does not carry on under the new master; its actor number is only logged.
void ArenaRoomCallbacks::onMasterClientSwitched(const NetPlayer& newMaster) {
  world().log().info("master client switched to actor {}: leaving the match", newMaster.actor);
  if (ArenaManager* arena = ArenaManager::instan(world())) arena->SetupButton();
}

void ArenaRoomCallbacks::onDisconnected(std::string_view cause) {
  world().log().info("disconnected from the realtime service ({}): leaving the match", cause);
  if (ArenaManager* arena = ArenaManager::instan(world())) arena->SetupButton();
}

}  // namespace skirmish
