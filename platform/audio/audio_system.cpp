/*
 * Counts logged cues, looks up clip lengths with a fallback to the default, and installs the audio
 * system and its component types.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

namespace skirmish {

int AudioSystem::playCount(std::string_view clip) const {
  return static_cast<int>(std::count_if(
      log_.begin(), log_.end(), [&](const AudioCue& c) { return c.clip == clip && c.kind != AudioCueKind::Stop; }));
}

void AudioSystem::setClipLength(std::string clip, float seconds) {
  // Zero and negative lengths are ignored, which keeps the divisor of fmod in AudioSource::time()
  // positive.
  if (seconds > 0.0f) lengths_[std::move(clip)] = seconds;
}

float AudioSystem::clipLength(std::string_view clip) const {
  // The map's std::less<> allows this lookup without building a string.
  auto it = lengths_.find(clip);
  return it != lengths_.end() ? it->second : defaultLength_;
}

AudioSystem& addAudio(World& world) {
  if (AudioSystem* existing = world.system<AudioSystem>()) return *existing;
  return world.addSystem(std::make_unique<AudioSystem>());
}

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<AudioSource>("AudioSource");
  registry.add<AudioListener>("AudioListener");
}

}  // namespace skirmish
