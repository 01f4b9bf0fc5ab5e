#include "apps/skirmish/client_setup.h"

#include <ostream>

#include "bots/bot_components.h"
#include "frontend/run_state.h"
#include "heroes/hero_components.h"
#include "match/match_components.h"
#include "modes/mode_components.h"
#include "platform/platform.h"
#include "platform/realtime.h"
#include "platform/realtime/simulation.h"

namespace skirmish {

std::shared_ptr<const ComponentRegistry> clientRegistry() {
  auto registry = std::make_shared<ComponentRegistry>();
  registerPlatformComponents(*registry);
  registerHeroComponents(*registry);
  registerMatchComponents(*registry);
  registerModeComponents(*registry);
  registerBotComponents(*registry);
  return registry;
}

void addClientSystems(World& world) { addPlatformSystems(world); }

std::unique_ptr<World> makeOfflineWorld(WorldOptions options) {
  if (!options.registry) options.registry = clientRegistry();
  auto world = std::make_unique<World>(std::move(options));
  RealtimeClient::addTo(*world, nullptr).setOfflineMode(true);
  addClientSystems(*world);
  return world;
}

int runScene(int scene, int frames, const BackendChoice& backend, std::ostream& out, std::ostream& err) {
  WorldOptions options;
  options.name = "client";
  auto world = makeOfflineWorld(std::move(options));
  if (!backend.url.empty()) {
    if (Status s = addHttpBackend(*world, backend); !s) {
      err << "skirmish run: " << s.error() << "\n";
      return 2;
    }
  }
  if (Status s = world->loadSceneNow(scene); !s) {
    err << "skirmish run: " << s.error() << "\n";
    return 1;
  }
  for (int i = 0; i < frames; ++i) world->step();
  out << "scene " << scene << " '" << world->sceneName() << "': " << frames << " frames, " << world->objectCount()
      << " objects, " << world->time().unscaledTime << " s\n";
  return 0;
}

bool shareTeamWishes(Simulation& sim) {
  for (int i = 0; i < sim.size(); ++i) {
    const RunState* gm = RunState::instan(sim.world(i));
    const Team wish = gm != nullptr ? gm->user.team : kTeamAny;
    if (!sim.client(i).setLocalPlayerProperties({{std::string(kPlayerTeamProperty), wish}})) return false;
  }
  return sim.runUntil(
      [&] {
        for (int i = 0; i < sim.size(); ++i) {
          for (const NetPlayer& p : sim.client(i).players()) {
            if (!p.props.contains(kPlayerTeamProperty)) return false;
          }
        }
        return true;
      },
      5.0);
}

}  // namespace skirmish
