#include "modes/payload/payload_room_callbacks.h"

#include "modes/payload/arena_payload_manager.h"
#include "modes/payload/track_follower.h"

namespace skirmish {

void PayloadRoomCallbacks::onEnable() {
  if (RealtimeClient* net = world().system<RealtimeClient>()) net->addListener(*this);
}

void PayloadRoomCallbacks::onDisable() {
  if (RealtimeClient* net = world().system<RealtimeClient>()) net->removeListener(*this);
}

void PayloadRoomCallbacks::onMasterClientSwitched(const NetPlayer& newMaster) {
  // Read from the event, not the client: the arena's own callback may have left the room
  // by now.
  if (!newMaster.isLocal) return;
  const ArenaPayloadManager* payload = ArenaPayloadManager::instan(world());
  if (TrackFollower* track = payload != nullptr ? payload->coasterfollowerAdv.get() : nullptr) track->SetNew();
}

}  // namespace skirmish
