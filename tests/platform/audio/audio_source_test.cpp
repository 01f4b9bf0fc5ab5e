/*
 * Drives AudioSource components and checks the cues the AudioSystem logs for them, so playback is
 * tested as data and not as sound. Starting, stopping and one-shots are read back from the log
 * with their source, clip, kind, volume and time. Playback time moves only when the world is
 * stepped, which lets the tests place a clip's end precisely.
 */
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"

namespace skirmish {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : audio(addAudio(world)) {
    GameObject& hero = world.createObject("Soldier");
    source = &hero.addComponent<AudioSource>();
    source->setClip("Minigun");
    source->setVolume(0.8f);
  }
  // Must stay declared before audio: members are initialized in declaration order, and addAudio
  // needs a finished world.
  World world;
  AudioSystem& audio;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, OneShotsAndLoopsAreLoggedWithSourceKindAndVolume) {
  world.step(0.5f);
  source->playOneShot("Rocket", 0.5f);
  source->setLoop(true);
  source->play();
  ASSERT_EQ(audio.log().size(), 2u);
  const AudioCue& shot = audio.log()[0];
  EXPECT_EQ(shot.source, "Soldier");
  EXPECT_EQ(shot.clip, "Rocket");
  EXPECT_EQ(shot.kind, AudioCueKind::OneShot);
  // The one-shot's own volume is multiplied by that of the source: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(shot.volume, 0.4f);
  EXPECT_DOUBLE_EQ(shot.time, 0.5);
  EXPECT_EQ(audio.log()[1].kind, AudioCueKind::Loop);
  EXPECT_EQ(audio.log()[1].clip, "Minigun");
  EXPECT_EQ(source->clip(), "Minigun");  // a one-shot never replaces the clip
  world.runFor(5.0);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, StopEndsTheClipAndPlayRestartsItFromTheBeginning) {
  source->setLoop(true);
  source->play();
  world.runFor(0.5);
  // The tolerance allows for about one step of difference in how runFor divides the time.
  EXPECT_NEAR(source->time(), 0.5f, 0.02f);
  source->play();  // restart
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  source->stop();
  source->stop();  // a second stop logs nothing
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.playCount("Minigun"), 2);
  // Two plays and one stop make three entries, so restarting a playing source logs no stop of its
  // own.
  ASSERT_EQ(audio.log().size(), 3u);
  EXPECT_EQ(audio.log().back().kind, AudioCueKind::Stop);
}

TEST_F(AudioTest, AClipEndsAfterItsLength) {
  // The length is set on the system by clip name. The source is checked at 0.4 s and 0.6 s, on
  // either side of the end at 0.5 s.
  audio.setClipLength("Minigun", 0.5f);
  source->play();
  EXPECT_EQ(audio.log().back().kind, AudioCueKind::Clip);
  world.runFor(0.4);
  EXPECT_TRUE(source->isPlaying());
  world.runFor(0.2);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, HiddenSourcesAreSilentAndHidingStopsThem) {
  source->setLoop(true);
  source->play();
  source->gameObject().setActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->play();
  source->playOneShot("Rocket");
  EXPECT_EQ(audio.log().size(), 2u);  // the loop and its stop
  EXPECT_EQ(audio.log().back().kind, AudioCueKind::Stop);
}

TEST(AudioSceneTest, PlayOnAwakeStartsEachTimeTheObjectIsShown) {
  World world;
  AudioSystem& audio = addAudio(world);
  GameObject& arena = world.createObject("Arena");
  // Hidden before the source is added and configured, so the first showing happens with the
  // settings already in place.
  arena.setActive(false);
  auto& music = arena.addComponent<AudioSource>();
  auto registry = std::make_shared<ComponentRegistry>();
  registerAudioComponents(*registry);
  EXPECT_TRUE(registry->has("AudioSource"));
  EXPECT_TRUE(registry->has("AudioListener"));
  const Json settings = {{"clip", "Music"}, {"loop", true}, {"playOnAwake", true}, {"volume", 0.6}};
  ConfigReader reader(settings, "test", nullptr, nullptr);
  music.configure(reader);
  EXPECT_TRUE(reader.errors().empty());
  arena.setActive(true);
  arena.setActive(false);
  arena.setActive(true);
  // Two showings make two plays, with no step of the world needed between them.
  EXPECT_EQ(audio.playCount("Music"), 2);
  EXPECT_FLOAT_EQ(audio.log().front().volume, 0.6f);

  GameObject& camera = world.createObject("Camera");
  auto& ears = world.createObject("Ears", &camera.transform()).addComponent<AudioListener>();
  EXPECT_EQ(activeListener(world), &ears);
  // Hides the parent only; the listener on the child object must stop counting as active with it.
  camera.setActive(false);
  EXPECT_EQ(activeListener(world), nullptr);
}

}  // namespace
}  // namespace skirmish
