#pragma once
// The world's audio: the log of every cue the sources play (what tests check), the clip
// lengths that tell when a clip is over, and the component registration.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"

namespace skirmish {

enum class AudioCueKind {
  OneShot,  // PlayOneShot: over the source's clip, never stops it
  Clip,     // Play of a clip that does not loop
  Loop,     // Play of a looping clip
  Stop,     // Stop of a playing clip (volume 0)
};

struct AudioCue {
  double time = 0.0;   // world time (seconds) of the call
  std::string source;  // the source object's name
  std::string clip;
  AudioCueKind kind = AudioCueKind::OneShot;
  float volume = 0.0f;  // 0..1, the source's volume times the one-shot scale
};

class AudioSystem final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "audio"; }
  // Every cue of the world, oldest first. Grows with the cues (a few per second of play).
  const std::vector<AudioCue>& log() const { return log_; }
  void clearLog() { log_.clear(); }
  void record(AudioCue cue) { log_.push_back(std::move(cue)); }
  // How many cues of a clip (of any kind but Stop) were logged.
  int playCount(std::string_view clip) const;

  // Seconds a clip lasts at normal pitch; clips without one last defaultClipLength().
  void setClipLength(std::string clip, float seconds);
  float clipLength(std::string_view clip) const;
  float defaultClipLength() const { return defaultLength_; }
  void setDefaultClipLength(float seconds) { defaultLength_ = seconds > 0.0f ? seconds : defaultLength_; }

 private:
  std::vector<AudioCue> log_;
  std::map<std::string, float, std::less<>> lengths_;
  float defaultLength_ = 1.0f;
};

// Adds the audio system to a world once (later calls return the same one).
AudioSystem& addAudio(World& world);

// Registers "AudioSource" and "AudioListener".
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace skirmish
