/*
 * Builds a fresh list of the world's listeners on each call and scans it in order, caching
 * nothing.
 */
#include "platform/audio/audio_listener.h"

#include "platform/engine/world.h"

namespace skirmish {

AudioListener* activeListener(World& world) {
  std::vector<AudioListener*> all;
  world.findObjectsOfType<AudioListener>(all);
  for (AudioListener* l : all) {
    if (l->isActiveAndEnabled()) return l;
  }
  return nullptr;
}

}  // namespace skirmish
