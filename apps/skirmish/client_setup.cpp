#include "apps/skirmish/client_setup.h"

#include <ostream>

namespace skirmish {

std::shared_ptr<const ComponentRegistry> clientRegistry() {
  auto registry = std::make_shared<ComponentRegistry>();
  return registry;
}

std::unique_ptr<World> makeClientWorld(WorldOptions options) {
  if (!options.registry) options.registry = clientRegistry();
  auto world = std::make_unique<World>(std::move(options));
  return world;
}

int runScene(int scene, int frames, std::ostream& out, std::ostream& err) {
  WorldOptions options;
  options.name = "client";
  auto world = makeClientWorld(std::move(options));
  if (Status s = world->loadSceneNow(scene); !s) {
    err << "skirmish run: " << s.error() << "\n";
    return 1;
  }
  for (int i = 0; i < frames; ++i) world->step();
  out << "scene " << scene << " '" << world->sceneName() << "': " << frames << " frames, "
      << world->objectCount() << " objects, " << world->time().unscaledTime << " s\n";
  return 0;
}

}  // namespace skirmish
