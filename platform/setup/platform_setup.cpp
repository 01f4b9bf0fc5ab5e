/*
 * Gathers the platform's set-up in two functions: one fills a component registry, the other adds
 * systems to a world. Both forward to the separate modules, except that NetworkView is registered
 * here directly and has no call in addPlatformSystems.
 */
#include "platform/platform.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime/network_view.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace skirmish {

void registerPlatformComponents(ComponentRegistry& registry) {
  registerPhysicsComponents(registry);
  registerNavigationComponents(registry);
  registerAnimationComponents(registry);
  ui::registerUiComponents(registry);
  registerAudioComponents(registry);
  registerRenderComponents(registry);
  registry.add<NetworkView>("NetworkView");
}

void addPlatformSystems(World& world) {
  addPhysics(world);
  addNavigation(world);
  addAnimation(world);
  ui::addUi(world);
  addAudio(world);
  addCameraOrder(world);
}

}  // namespace skirmish
