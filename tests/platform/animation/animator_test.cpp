/*
 * Builds animators from controller JSON, steps the world by chosen frame lengths and reads back
 * states, parameters, bone poses, root motion and the events that fired. Parameters are set before
 * a step because the step is what takes the transitions. Many expectations come down to one rule:
 * the outcome follows clip time, however that time is cut into frames. The `events` pointer of the
 * fixture moves to the newest object with each call of animated(), so a test with two animators
 * can read just the later log through it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation_fixture.h"

namespace skirmish {
namespace {

using test::AnimationTest;

// A looping clip of 0.5 s with an event in the middle and one at the end of each pass.
constexpr const char* kLoop = R"({
  "clips": {"Loop": {"length": 0.5, "loop": true,
                     "events": [{"time": 0.25, "method": "Mid"}, {"time": 0.5, "method": "End"}]}},
  "layers": [{"states": [{"name": "Loop", "clip": "Loop"}]}]})";

// One way to cut the same 2.1 s: 21 frames of 0.1, 504 of 1/240, or 2 of 1.05. The last one makes
// a single frame cross two ends of the loop, so a step must be able to fire several passes.
struct FrameCase {
  float frameSeconds;
  int frames;
};

class EventsPerPass : public AnimationTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EventsPerPass, FireOncePerPassOfTheClipTime) {
  animated(kLoop);
  for (int i = 0; i < GetParam().frames; ++i) world->step(GetParam().frameSeconds);
  // 2.1 s of a 0.5 s loop: four middles and four ends, however the time was cut.
  EXPECT_EQ(events->count("Mid"), 4);
  // The ends fall at 0.5, 1.0, 1.5 and 2.0 s. Stopping at 2.1 keeps a margin of 0.1 s, so that
  // rounding in the summed frame times cannot add or lose an event.
  EXPECT_EQ(events->count("End"), 4);
  // In time order, each middle before its end.
  ASSERT_GE(events->calls.size(), 2u);
  EXPECT_EQ(events->calls.front(), "Mid");
  EXPECT_EQ(events->calls.back(), "End");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, EventsPerPass,
                         ::testing::Values(FrameCase{0.1f, 21}, FrameCase{1.0f / 240.0f, 504}, FrameCase{1.05f, 2}));

TEST_F(AnimationTest, AnEventAtTheStartFiresOnEntryAndAfterEveryLoop) {
  animated(R"({"clips": {"L": {"length": 1, "loop": true, "events": [{"time": 0, "method": "Start"}]}},
               "layers": [{"states": [{"name": "L", "clip": "L"}]}]})");
  // The clip stands at 0.1, then 0.6, then 1.1 s. Entry fires the event once, the second step
  // crosses nothing, and the third wraps past 1.0 and fires it again.
  world->step(0.1f);
  EXPECT_EQ(events->count("Start"), 1);
  world->step(0.5f);
  EXPECT_EQ(events->count("Start"), 1);
  world->step(0.5f);
  EXPECT_EQ(events->count("Start"), 2);
}

// Fire sends Idle to Shot, which leaves at half its length for Back, which returns to Idle when it
// has played out. Shoot holds Aim for as long as it is true. The Fire event in the Aim clip is a
// method call and does not set the trigger of the same name.
constexpr const char* kAttack = R"({
  "parameters": [{"name": "Fire", "type": "trigger"}, {"name": "Shoot", "type": "bool"}],
  "clips": {
    "Idle": {"length": 1, "loop": true},
    "Shot": {"length": 1, "events": [{"time": 0.25, "method": "Early"}, {"time": 0.75, "method": "Late"}]},
    "Aim": {"length": 0.2, "loop": true, "events": [{"time": 0.1, "method": "Fire"}]},
    "Back": {"length": 1, "events": [{"time": 0, "method": "Enter"}]}},
  "layers": [{"states": [{"name": "Idle", "clip": "Idle"}, {"name": "Shot", "clip": "Shot"},
                         {"name": "Aim", "clip": "Aim"}, {"name": "Back", "clip": "Back"}],
              "transitions": [
                {"from": "Idle", "to": "Shot", "conditions": [{"parameter": "Fire"}]},
                {"from": "Shot", "to": "Back", "exitTime": 0.5},
                {"from": "Back", "to": "Idle", "exitTime": 1},
                {"from": "Idle", "to": "Aim", "conditions": [{"parameter": "Shoot"}]},
                {"from": "Aim", "to": "Idle", "conditions": [{"parameter": "Shoot", "mode": "ifNot"}]}]}]})";

TEST_F(AnimationTest, AFrameThatJumpsStatesFiresTheOldStateOnlyUpToTheExit) {
  Animator& a = animated(kAttack);
  a.setTrigger("Fire");
  world->step(0.8f);  // Shot 0..0.5 exits, Back plays 0.3 s
  EXPECT_EQ(a.currentStateName(), "Back");
  EXPECT_NEAR(a.normalizedTime(), 0.3f, 1e-4f);
  // Late, at 0.75, lies inside the 0.8 s frame but after the exit at 0.5, so it must be missing.
  // Firing events over the whole frame without regard to the exit would add it.
  EXPECT_EQ(events->calls, (std::vector<std::string>{"Early", "Enter"}));
}

TEST_F(AnimationTest, ATriggerIsConsumedByOneTransition) {
  Animator& a = animated(kAttack);
  a.setTrigger("Fire");
  EXPECT_TRUE(a.getBool("Fire"));
  world->step(0.1f);
  EXPECT_EQ(a.currentStateName(), "Shot");
  EXPECT_FALSE(a.getBool("Fire"));
  // Shot passes its exit at 0.5 and Back has played 0.1 s; the next step finishes Back after 0.9 s
  // and leaves 0.1 s for Idle.
  world->step(0.5f);
  world->step(1.0f);  // back in Idle: nothing sends it round again
  EXPECT_EQ(a.currentStateName(), "Idle");
  world->step(0.5f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(events->count("Early"), 1);
}

TEST_F(AnimationTest, ABoolHoldsAStateWhileSetAndItsEventsRepeat) {
  Animator& a = animated(kAttack);
  a.setBool("Shoot", true);
  for (int i = 0; i < 60; ++i) world->step(1.0f / 60.0f);
  EXPECT_EQ(a.currentStateName(), "Aim");
  // One second of frames meets the event at 0.1, 0.3, 0.5, 0.7 and 0.9 s.
  EXPECT_EQ(events->count("Fire"), 5);  // one per 0.2 s pass of the aim loop
  a.setBool("Shoot", false);
  // The way back to Idle has no exit time, so one short frame is enough to leave the loop in
  // mid-pass.
  world->step(1.0f / 60.0f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(events->count("Fire"), 5);
}

TEST_F(AnimationTest, MissingOrMistypedParametersAreIgnoredAndLoggedOnce) {
  Animator& a = animated(kAttack);
  for (int i = 0; i < 5; ++i) {
    a.setFloat("Speed", 2.0f);  // no such parameter
    a.setBool("Fire", true);    // a trigger here
    a.setTrigger("Shoot");      // a bool here
    a.setInteger("Fire", 3);
    world->step(0.1f);
  }
  // Had a mistyped setter written its value anyway, Idle would have left for Shot or Aim.
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FALSE(a.getBool("Fire"));
  EXPECT_FALSE(a.getBool("Shoot"));
  EXPECT_EQ(logLinesWith("'Speed'"), 1);
  // Both setBool and setInteger misuse Fire in each round, yet one line is expected: the warning
  // is limited per parameter name, not per call.
  EXPECT_EQ(logLinesWith("'Fire'"), 1);
  EXPECT_EQ(logLinesWith("'Shoot'"), 1);
}

TEST_F(AnimationTest, ADampedFloatFollowsFrameTimeWithoutOvershoot) {
  const std::string controller = R"({"parameters": [{"name": "Y", "type": "float"}],
      "layers": [{"states": [{"name": "S"}]}]})";
  // Covers half a second in fps / 2 calls, 10 of 0.05 s or 120 of 1/240 s. The world is not
  // stepped, since the damping takes its time from the last argument. The value must never fall
  // back or pass its target.
  auto run = [&](int fps) {
    Animator& a = animated(controller);
    float previous = 0.0f;
    for (int i = 0; i < fps / 2; ++i) {
      a.setFloat("Y", 1.0f, 0.2f, 1.0f / static_cast<float>(fps));
      EXPECT_GE(a.getFloat("Y"), previous);
      EXPECT_LE(a.getFloat("Y"), 1.0f);
      previous = a.getFloat("Y");
    }
    return previous;
  };
  const float slow = run(20);
  const float fast = run(240);
  EXPECT_GT(slow, 0.85f);  // half a second of a 0.2 s damp: nearly there
  EXPECT_LT(slow, 1.0f);
  EXPECT_NEAR(slow, fast, 0.03f);
}

TEST_F(AnimationTest, ADisabledAnimatorFiresNothingAndKeepsItsTime) {
  Animator& a = animated(kLoop);
  world->step(0.1f);
  a.setEnabled(false);
  for (int i = 0; i < 20; ++i) world->step(0.1f);
  EXPECT_TRUE(events->calls.empty());
  // 0.1 s of a 0.5 s clip; the two seconds while disabled added nothing.
  EXPECT_NEAR(a.normalizedTime(), 0.2f, 1e-4f);
  // The component is enabled again under an inactive object, which must hold it still just as
  // well.
  a.gameObject().setActive(false);
  a.setEnabled(true);
  world->step(1.0f);
  EXPECT_TRUE(events->calls.empty());
  a.gameObject().setActive(true);
  world->step(0.2f);
  // The clip goes on from 0.1 to 0.3 s and meets Mid at 0.25. Catching up on the time spent
  // switched off would have fired more.
  EXPECT_EQ(events->calls, (std::vector<std::string>{"Mid"}));
}

// A handler that switches the animator off stops the rest of that frame's events.
class SwitchOff : public Component {
 public:
  // Disables the animator from inside its own event dispatch, so the animator has to check its
  // state again between events.
  bool invokeMethod(std::string_view method) override {
    if (method == "Mid") gameObject().getComponent<Animator>()->setEnabled(false);
    return true;
  }
};

TEST_F(AnimationTest, EventsStopOnceAHandlerDisablesTheAnimator) {
  Animator& a = animated(kLoop);
  a.gameObject().addComponent<SwitchOff>();
  // This one frame spans four passes and eight events; all after the first must be dropped.
  world->step(2.0f);
  EXPECT_EQ(events->calls, (std::vector<std::string>{"Mid"}));
}

TEST_F(AnimationTest, BonesArePosedFromKeysRelativeToTheirRest) {
  // A key is a time followed by three values. The bone with the empty name is the animator's own
  // object, as the scale check below shows.
  Animator& a = animated(R"({"clips": {"Bend": {"length": 1, "loop": true, "bones": {
      "Spine": {"position": [[0, 0, 0, 0], [1, 0, 2, 0]], "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]},
      "": {"scale": [[0, 1, 1, 1], [1, 3, 3, 3]]}}}},
    "layers": [{"states": [{"name": "Bend", "clip": "Bend"}]}]})");
  GameObject& hips = world->createObject("Hips", &a.transform());
  GameObject& spine = world->createObject("Spine", &hips.transform());
  spine.transform().setLocalPosition({0, 1, 0});
  // The bones were created after the controller was set, so they must be bound again. Spine gets
  // its place first, because that place is the rest pose its keys are added to.
  a.rebindBones();
  world->step(0.5f);
  const Transform& t = spine.transform();
  // Half way through the clip the offset is 1, on top of a rest height of 1.
  EXPECT_NEAR(t.localPosition().y, 2.0f, 1e-4f);
  EXPECT_NEAR(t.localEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(a.transform().localScale().x, 2.0f, 1e-4f);
  EXPECT_EQ(hips.transform().localPosition(), Vec3(0.0f));  // not keyed: left alone

  // A late change (an aim solver) lasts one frame: the next pose starts from rest again.
  spine.transform().setLocalRotation(spine.transform().localRotation() * quatFromEuler({30, 0, 0}));
  world->step(0.25f);
  // If the pose were built on the bone's current rotation, the 30 degrees would remain and grow
  // with each frame.
  EXPECT_NEAR(t.localEulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR(t.localEulerAngles().y, 67.5f, 1e-3f);
}

TEST_F(AnimationTest, AnUpperLayerOverridesOnlyItsMaskedBonesAndSharesTriggers) {
  Animator& a = animated(R"({
    "parameters": [{"name": "Death", "type": "trigger"}],
    "clips": {"Walk": {"length": 1, "loop": true, "bones": {
                 "Hips": {"position": [[0, 0, 1, 0]]}, "Spine": {"position": [[0, 0, 1, 0]]}}},
              "Aim": {"length": 1, "loop": true, "bones": {
                 "Hips": {"position": [[0, 0, 5, 0]]}, "Spine": {"position": [[0, 0, 5, 0]]}}},
              "Dead": {"length": 1}},
    "layers": [
      {"name": "Base", "states": [{"name": "Walk", "clip": "Walk"}, {"name": "Dead", "clip": "Dead"}],
       "anyState": [{"to": "Dead", "conditions": [{"parameter": "Death"}]}]},
      {"name": "Upper", "mask": ["Spine"], "weight": 0.5,
       "states": [{"name": "Aim", "clip": "Aim"}, {"name": "Off"}],
       "anyState": [{"to": "Off", "conditions": [{"parameter": "Death"}]}]}]})");
  GameObject& hips = world->createObject("Hips", &a.transform());
  GameObject& spine = world->createObject("Spine", &hips.transform());
  a.rebindBones();
  world->step(0.1f);
  // Hips keeps the 1 of the base layer although the Aim clip keys it to 5, because the mask names
  // Spine alone.
  EXPECT_NEAR(hips.transform().localPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(spine.transform().localPosition().y, 3.0f, 1e-4f);  // half way from 1 to 5

  // Both layers wait for this trigger. It must stay set until each has looked at it in the step;
  // clearing it at the first transition would leave the upper layer in Aim.
  a.setTrigger("Death");
  world->step(0.1f);
  EXPECT_EQ(a.currentStateName(0), "Dead");
  EXPECT_EQ(a.currentStateName(1), "Off");
  EXPECT_FALSE(a.getBool("Death"));
}

TEST_F(AnimationTest, PlayJumpsAndUnknownStatesAreRefused) {
  Animator& a = animated(kAttack);
  // The third argument is a share of the clip's length, not seconds; here the clip lasts 1 s, so
  // both are the same.
  EXPECT_TRUE(a.play("Shot", 0, 0.5f));
  world->step(0.1f);
  EXPECT_EQ(a.currentStateName(), "Back");  // exit time 0.5 reached at once
  EXPECT_FALSE(a.play("Nowhere"));
  // This controller has a single layer, so index 3 is refused even though the state's name exists.
  EXPECT_FALSE(a.play("Idle", 3));
  EXPECT_EQ(a.currentStateName(), "Back");
}

TEST_F(AnimationTest, RootMotionMovesTheObjectOnlyWhenSwitchedOn) {
  const std::string controller = R"({"clips": {"Walk": {"length": 1, "loop": true,
      "rootMotion": [[0, 0, 0, 0], [1, 0, 0, 2]]}},
    "layers": [{"states": [{"name": "Walk", "clip": "Walk"}]}]})";
  Animator& still = animated(controller);
  world->step(1.5f);
  EXPECT_EQ(still.transform().position(), Vec3(0.0f));

  Animator& mover = animated(controller);
  mover.setApplyRootMotion(true);
  mover.transform().setLocalEulerAngles({0, 90, 0});  // forward is +X
  // The motion has to add up across the loop's end. Taking the clip's own offset as the position
  // would give 1 here, half of the second pass, instead of 3.
  for (int i = 0; i < 15; ++i) world->step(0.1f);
  EXPECT_NEAR(mover.transform().position().x, 3.0f, 1e-3f);  // 1.5 loops of 2 units
  EXPECT_NEAR(mover.transform().position().z, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace skirmish
