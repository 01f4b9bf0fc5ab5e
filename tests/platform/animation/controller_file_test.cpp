/*
 * Feeds broken animator controller JSON to the parser and checks that each document is refused
 * with an error that names the file and the offending place. The parameterized cases write one
 * document to the test assets and parse it directly. Two further tests go through a scene load
 * instead: a bad controller must make the whole scene fail, with both files named in one message,
 * and a good one must bring its settings to the Animator.
 */
#include <gtest/gtest.h>

#include "animation_fixture.h"

namespace skirmish {
namespace {

using test::AnimationTest;

struct MalformedCase {
  // Printed when a bad document is accepted, and also turned into the test's name, so two cases
  // must differ in more than punctuation: "a b" and "a-b" would both become a_b.
  const char* what;
  const char* json;
  const char* field;  // the field the error must name
};

class MalformedController : public AnimationTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedController, IsALoadErrorNamingTheFileAndField) {
  assets.write("animators/bad.json", GetParam().json);
  auto parsed = addAnimation(*world).controller("animators/bad.json");
  // Stops the test if the parse succeeded, since the lines below read the error of a failed
  // result.
  ASSERT_FALSE(parsed.ok()) << GetParam().what;
  EXPECT_NE(parsed.error().find("animators/bad.json"), std::string::npos) << parsed.error();
  EXPECT_NE(parsed.error().find(GetParam().field), std::string::npos) << parsed.error();
}

// Expected fields keep their quotes, so 'layers' is not satisfied by an error about 'layers[0]'. A
// text that is not JSON has no field to name, so that case looks for the message itself. For keys
// out of order the later key is blamed: 0.1 after 0.5 is reported as rotation[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedController,
    ::testing::Values(
        MalformedCase{"not json", R"({"layers": [)", "not valid JSON"},
        MalformedCase{"no layers", R"({"clips": {}})", "'layers'"},
        MalformedCase{"unknown clip", R"({"layers": [{"states": [{"name": "A", "clip": "Run"}]}]})",
                      "'layers[0].states[0].clip'"},
        MalformedCase{"unknown parameter",
                      R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}],
                          "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Jump"}]}]}]})",
                      "'layers[0].transitions[0].conditions[0].parameter'"},
        MalformedCase{"mode that does not fit the type",
                      R"({"parameters": [{"name": "Y", "type": "float"}],
                          "layers": [{"states": [{"name": "A"}],
                          "anyState": [{"to": "A", "conditions": [{"parameter": "Y", "mode": "equals", "threshold": 1}]}]}]})",
                      "'layers[0].anyState[0].conditions[0].mode'"},
        MalformedCase{
            "transition that would fire every frame",
            R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]}]})",
            "'layers[0].transitions[0]'"},
        MalformedCase{
            "key out of order",
            R"({"clips": {"C": {"length": 1, "bones": {"Spine": {"rotation": [[0.5, 0, 0, 0], [0.1, 0, 0, 0]]}}}},
                          "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
            "'clips.C.bones.Spine.rotation[1]'"},
        MalformedCase{"event past the clip's end",
                      R"({"clips": {"C": {"length": 1, "events": [{"time": 2, "method": "Fire"}]}},
                          "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                      "'clips.C.events[0].time'"},
        MalformedCase{"unknown parameter type", R"({"parameters": [{"name": "X", "type": "vector"}],
                          "layers": [{"states": [{"name": "A"}]}]})",
                      "'parameters[0].type'"},
        MalformedCase{"zero-length clip", R"({"clips": {"C": {"length": 0}}, "layers": [{"states": [{"name": "A"}]}]})",
                      "'clips.C.length'"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so "not json"
      // becomes not_json. The cast matters because isalnum is undefined for negative char values.
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(AnimationTest, ASceneWithABadControllerFailsToLoadNamingBothFiles) {
  assets.write("animators/bad.json", R"({"layers": [{"states": [{"name": "A", "clip": "Run"}]}]})");
  assets.write("scenes/build.json", R"(["S"])");
  assets.write("scenes/S.json", R"({"name": "S", "objects": [
      {"name": "Gate", "components": [{"type": "Animator", "controller": "animators/bad.json"}]}]})");
  const Status loaded = world->loadSceneNow(0);
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("scenes/S.json"), std::string::npos) << loaded.error();
  EXPECT_NE(loaded.error().find("'controller'"), std::string::npos) << loaded.error();
  // File and field are matched as one phrase, which shows that the controller's own error is
  // carried inside the scene's error.
  EXPECT_NE(loaded.error().find("animators/bad.json field 'layers[0].states[0].clip'"), std::string::npos)
      << loaded.error();
  // A refused scene must not leave its objects behind in the world.
  EXPECT_EQ(world->find("Gate"), nullptr);
}

TEST_F(AnimationTest, ASceneAnimatorReadsItsSettings) {
  assets.write("animators/ok.json", R"({"layers": [{"states": [{"name": "Closed"}]}]})");
  assets.write("scenes/build.json", R"(["S"])");
  assets.write("scenes/S.json", R"({"name": "S", "objects": [
      {"name": "Gate", "components": [{"type": "Animator", "controller": "animators/ok.json",
                                       "applyRootMotion": true, "enabled": false}]}]})");
  ASSERT_TRUE(world->loadSceneNow(0).ok());
  auto* a = world->find("Gate")->getComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->applyRootMotion());
  EXPECT_FALSE(a->enabled());
  // The first state is already current although the component is disabled and this test never
  // steps the world.
  EXPECT_EQ(a->currentStateName(), "Closed");
}

}  // namespace
}  // namespace skirmish
