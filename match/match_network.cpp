/*
 * Destroys an object through the realtime client, or locally when there is none or it refuses.
 */
#include "match/match_network.h"

#include "platform/realtime/realtime_client.h"

namespace skirmish {

void destroyOverNetwork(GameObject& object) {
  RealtimeClient* net = object.world().system<RealtimeClient>();
  if (net != nullptr && net->destroy(object).ok()) return;
  object.world().destroy(object);
}

}  // namespace skirmish
