#pragma once
// A world over the game's own assets folder with every platform layer in it, so scenes and
// templates load here exactly as they do in a match.

#include <memory>
#include <string_view>

#include "apps/skirmish/client_setup.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui.h"

namespace skirmish::test {

inline std::unique_ptr<World> makeAssetWorld() {
  WorldOptions options;
  options.name = "assets";
  options.assets = std::make_shared<const Assets>(SKIRMISH_ASSET_DIR);
  options.registry = clientRegistry();  // the arenas carry the match's components too
  auto world = std::make_unique<World>(std::move(options));
  RealtimeClient::addTo(*world, nullptr).setOfflineMode(true);
  addPhysics(*world);
  // No cache: every run builds the mesh from the scene, which is what is under test.
  addNavigation(*world, NavigationOptions{.cacheFolder = {}});
  addAnimation(*world);
  ui::addUi(*world);
  addAudio(*world);
  return world;
}

// The first object of that name at or below `root`, hidden ones included.
inline GameObject* findBelow(GameObject& root, std::string_view name) {
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children()) {
    if (GameObject* found = findBelow(child->gameObject(), name)) return found;
  }
  return nullptr;
}

}  // namespace skirmish::test
