#pragma once
// The realtime service: rooms of clients that exchange named messages and properties,
// spawn objects over the network and follow the master client's scenes.
//
// Game code uses:
//   RealtimeClient (realtime/realtime_client.h): the world's client system, reached by
//     world.system<RealtimeClient>(): connect, lobby, rooms, players, properties,
//     network instantiate/destroy, scene following, offline mode, round trip.
//   NetworkView (realtime/network_view.h): the component with the view id; rpc() sends
//     named messages, handle<...>() receives them.
//   RealtimeListener (realtime/realtime_types.h): the service's callbacks.
// Tools and tests use Hub (many clients in one process) and Simulation (worlds stepped
// in lockstep on a hub). RoomService is the server side that every transport sits on.

#include "platform/realtime/hub.h"
#include "platform/realtime/network_view.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/realtime_types.h"
#include "platform/realtime/regions.h"
#include "platform/realtime/room_service.h"
#include "platform/realtime/simulation.h"
