#pragma once
// "AudioSource": plays named clips from an object and logs each cue to the world's audio
// system (platform/audio/audio_system.h). Settings: {"type": "AudioSource", "clip": "Music",
// "loop": true, "volume": 1, "playOnAwake": false}. A source that plays on awake starts
// each time its object is shown; hiding or disabling it stops its clip.

#include <string>
#include <string_view>

#include "platform/audio/audio_system.h"
#include "platform/engine/component.h"

namespace skirmish {

class AudioSource final : public Component {
 public:
  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

  // The source's own clip, played by play(); "" for none.
  const std::string& clip() const { return clip_; }
  void setClip(std::string clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  // 0..1 (clamped).
  float volume() const { return volume_; }
  void setVolume(float volume);
  bool playOnAwake() const { return playOnAwake_; }

  // Starts the clip from its beginning (restarting it if it plays). Nothing without a clip
  // or on a hidden or disabled source.
  void play();
  // Stops the clip (one-shots already started play out).
  void stop();
  // Plays a clip once over whatever plays, at the source's volume times `volumeScale`
  // (0..1); never changes clip() or isPlaying(). Nothing on a hidden or disabled source.
  void playOneShot(std::string_view clip, float volumeScale = 1.0f);
  // The clip plays: a loop until stopped, a clip until its length is over.
  bool isPlaying() const;
  // Seconds into the clip (within the loop for a looping clip); 0 when not playing.
  float time() const;

 private:
  void log(std::string_view clip, AudioCueKind kind, float volume) const;
  double now() const;
  float length() const;

  std::string clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool playOnAwake_ = false;
  bool playing_ = false;
  double startedAt_ = 0.0;
};

}  // namespace skirmish
