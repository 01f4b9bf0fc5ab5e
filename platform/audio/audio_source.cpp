/*
 * Tracks playback by arithmetic on world time. play() stores a flag and a start time, and
 * isPlaying() and time() work out the rest from the clip's length, so nothing has to tick. Plays,
 * stops and one-shots are handed to the world's audio system as cues; without that system the
 * state still changes and the cue is dropped.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish {

void AudioSource::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("clip", clip_);
  config.get("loop", loop_);
  config.get("playOnAwake", playOnAwake_);
  float v = volume_;
  config.get("volume", v);
  if (v < 0.0f || v > 1.0f) config.fail("volume", "must be within 0..1");
  setVolume(v);
}

void AudioSource::onEnable() {
  if (playOnAwake_) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::setVolume(float volume) { volume_ = clampf(volume, 0.0f, 1.0f); }

double AudioSource::now() const { return world().time().time; }

float AudioSource::length() const {
  const AudioSystem* system = world().system<AudioSystem>();
  return system != nullptr ? system->clipLength(clip_) : 1.0f;
}

void AudioSource::log(std::string_view clip, AudioCueKind kind, float volume) const {
  if (AudioSystem* system = world().system<AudioSystem>()) {
    system->record({now(), gameObject().name(), std::string(clip), kind, volume});
  }
}

void AudioSource::play() {
  if (clip_.empty() || !isActiveAndEnabled()) return;
  playing_ = true;
  startedAt_ = now();
  log(clip_, loop_ ? AudioCueKind::Loop : AudioCueKind::Clip, volume_);
}

void AudioSource::stop() {
  // Read before the flag is cleared, so a clip that already ran out logs no Stop.
  const bool wasPlaying = isPlaying();
  playing_ = false;
  if (wasPlaying) log(clip_, AudioCueKind::Stop, 0.0f);
}

void AudioSource::playOneShot(std::string_view clip, float volumeScale) {
  if (clip.empty() || !isActiveAndEnabled()) return;
  log(clip, AudioCueKind::OneShot, volume_ * clampf(volumeScale, 0.0f, 1.0f));
}

// The flag stays set when a clip runs out; the elapsed time is what ends it.
bool AudioSource::isPlaying() const { return playing_ && (loop_ || now() - startedAt_ < length()); }

float AudioSource::time() const {
  if (!isPlaying()) return 0.0f;
  const auto elapsed = static_cast<float>(now() - startedAt_);
  // A 3 s loop started 7.5 s ago is at 1.5 s.
  return loop_ ? std::fmod(elapsed, length()) : elapsed;
}

}  // namespace skirmish
