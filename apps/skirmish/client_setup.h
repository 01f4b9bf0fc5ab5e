#pragma once
// How the client executable puts a world together: every component type the game files
// use, and every system a client world runs.

#include <iosfwd>
#include <memory>

#include "apps/skirmish/client_backend.h"
#include "platform/engine.h"

namespace skirmish {

class Simulation;

std::shared_ptr<const ComponentRegistry> clientRegistry();
// Adds the platform systems a client needs (the realtime client is the caller's).
void addClientSystems(World& world);
// A headless client world that plays offline (the realtime client in offline mode).
std::unique_ptr<World> makeOfflineWorld(WorldOptions options);
// Loads `scene` offline and steps `frames` frames; 0 on success.
int runScene(int scene, int frames, const BackendChoice& backend, std::ostream& out, std::ostream& err);
// What the room lobby does before a match: every client's side choice (`User::team` of its
// RunState) as its player property, known to every client. False when it does not get
// round within 5 s.
bool shareTeamWishes(Simulation& sim);

}  // namespace skirmish
