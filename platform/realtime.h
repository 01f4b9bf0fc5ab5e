#pragma once
// The realtime service, as a client sees it: rooms of clients that exchange named messages
// and properties, spawn objects over the network and follow the master client's scenes.
//
// Game code includes this header only:
//   RealtimeClient (realtime/realtime_client.h): the world's client system, reached by
//     world.system<RealtimeClient>(): connect, lobby, rooms, players, properties,
//     network instantiate/destroy, scene following, offline mode, round trip;
//     destroyOverNetwork for objects that may or may not have been spawned over it.
//   NetworkView (realtime/network_view.h): the component with the view id; rpc() sends
//     named messages, handle<...>() receives them.
//   RealtimeListener (realtime/realtime_types.h): the service's callbacks.
// The server side is left out: tools and tests include Hub (realtime/hub.h, many clients
// in one process), Simulation (realtime/simulation.h, worlds stepped in lockstep on a hub)
// and RoomService (realtime/room_service.h, what every transport sits on) themselves.

#include "platform/realtime/network_view.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/realtime_types.h"
#include "platform/realtime/regions.h"
