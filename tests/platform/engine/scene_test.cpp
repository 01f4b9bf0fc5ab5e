/*
 * Loads scenes and templates from JSON files and checks the objects that come out. The fixture
 * writes a small set of assets; each scene test then builds a World on them and loads by index, at
 * once, on a later step, or asynchronously. The tests follow poses, object references, copies,
 * survivors of a scene change, and the text of load errors. A last test checks which resource
 * names are accepted.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace skirmish {
namespace {

using test::Recorder;
using test::TempAssets;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    // The position in this list is the scene index used by the tests: 0 is A, 1 is B and 2 is
    // Broken.
    assets.write("scenes/build.json", R"(["A", "B", "Broken"])");
    // Root's target is a path from the top of the scene to an object nested two levels below it,
    // listed after the component that refers to it.
    assets.write("scenes/A.json", R"({"name": "A", "objects": [
      {"name": "Root", "components": [{"type": "Recorder", "label": "root", "target": "Root/Spawn/P0"}],
       "children": [{"name": "Spawn", "position": [1, 0, 0],
                     "children": [{"name": "P0", "position": [0, 0, 2]}]}]},
      {"name": "Medkit", "template": "Items/Medkit", "position": [5, 0, 5]}]})");
    assets.write("scenes/B.json", R"({"name": "B", "objects": [{"name": "OnlyInB"}]})");
    // Holds two separate mistakes, an unknown component type and a number where the label should
    // be text, so that one load has to report both.
    assets.write("scenes/Broken.json", R"({"name": "Broken", "objects": [
      {"name": "X", "components": [{"type": "Nope"}]},
      {"name": "Y", "components": [{"type": "Recorder", "label": 3}]}]})");
    assets.write("templates/Items/Medkit.json", R"({"name": "Medkit", "tag": "Medkit",
      "components": [{"type": "Recorder", "label": "kit", "target": "Glow"}],
      "children": [{"name": "Glow", "position": [0, 1, 0]}]})");
  }
  // Members are constructed before the constructor body runs, so the folder exists when the files
  // are written. It also outlives the World that each test creates as a local.
  TempAssets assets;
};

TEST_F(SceneTest, LoadsObjectsWithPosesReferencesAndTemplates) {
  World world(test::optionsFor(assets));
  ASSERT_TRUE(world.loadSceneNow(0).ok());
  GameObject* root = world.find("Root");
  ASSERT_NE(root, nullptr);
  auto* rec = root->getComponent<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->label, "root");
  ASSERT_TRUE(rec->target.alive());
  // Spawn at (1, 0, 0) plus P0's local (0, 0, 2) gives the world position (1, 0, 2).
  EXPECT_EQ(rec->target->transform().position(), Vec3(1, 0, 2));

  GameObject* kit = world.find("Medkit");
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->tag(), "Medkit");
  EXPECT_EQ(kit->transform().position(), Vec3(5, 0, 5));
  // A reference inside a template names an object of that template.
  EXPECT_EQ(kit->getComponent<Recorder>()->target->name(), "Glow");
}

TEST_F(SceneTest, TemplateCopiesAreIndependent) {
  World world(test::optionsFor(assets));
  auto t = world.assets().templ("Items/Medkit");
  ASSERT_TRUE(t.ok());
  GameObject* a = world.instantiate(t.value(), {1, 0, 0}, kIdentityRotation);
  // Copies the live object rather than the template, while its label is still "kit".
  GameObject* b = world.instantiate(*a, {2, 0, 0}, kIdentityRotation);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->getComponent<Recorder>()->label = "changed";
  EXPECT_EQ(b->getComponent<Recorder>()->label, "kit");
  // The copy's reference must point at its own Glow, not at the one under a.
  EXPECT_NE(a->getComponent<Recorder>()->target.get(), b->getComponent<Recorder>()->target.get());
  EXPECT_EQ(b->transform().position(), Vec3(2, 0, 0));
}

TEST_F(SceneTest, ALoadReplacesTheSceneButKeepsSurvivors) {
  World world(test::optionsFor(assets));
  ASSERT_TRUE(world.loadSceneNow(0).ok());
  GameObject& keeper = world.createObject("Manager");
  keeper.dontDestroyOnLoad();
  // Held as a Ref because a plain pointer could not be asked anything after the old scene is gone.
  Ref<GameObject> root(world.find("Root"));
  // The change is checked only after a step, unlike loadSceneNow, whose result can be used
  // straight away.
  world.loadScene(1);
  world.step();
  EXPECT_TRUE(root.destroyed());
  EXPECT_NE(world.find("OnlyInB"), nullptr);
  EXPECT_NE(world.find("Manager"), nullptr);
  EXPECT_EQ(world.sceneIndex(), 1);
}

TEST_F(SceneTest, AsyncLoadFinishesAFrameLater) {
  World world(test::optionsFor(assets));
  auto load = world.loadSceneAsync(1);
  world.step();
  EXPECT_FALSE(load->done);
  // The first step leaves the load waiting at 0.9; the second finishes it and fills in the result.
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  world.step();
  EXPECT_TRUE(load->done);
  EXPECT_TRUE(load->result.ok());
  EXPECT_NE(world.find("OnlyInB"), nullptr);
}

TEST_F(SceneTest, BadFilesNameTheFileObjectAndField) {
  World world(test::optionsFor(assets));
  const Status s = world.loadSceneNow(2);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("scenes/Broken.json"), std::string::npos);
  EXPECT_NE(s.error().find("unknown component type 'Nope'"), std::string::npos);
  EXPECT_NE(s.error().find("field 'label'"), std::string::npos);
  EXPECT_EQ(world.objectCount(), 0u);  // nothing half built stays behind
  // Index 9 is past the three listed scenes; like the template name that climbs out of its folder,
  // it gives a failed result.
  EXPECT_FALSE(world.loadSceneNow(9).ok());
  EXPECT_FALSE(world.assets().templ("../secrets").ok());
}

// A template inside a template moves the build's file list while the outer entries are
// still being read; their errors must still name the right file (a sanitizer build catches a
// stale one).
TEST_F(SceneTest, ErrorsAfterANestedTemplateNameTheirFile) {
  // Replaces the fixture's list before the World is made, so index 0 is now Nested.
  assets.write("scenes/build.json", R"(["Nested"])");
  assets.write("scenes/Nested.json", R"({"name": "Nested", "objects": [{"template": "Items/Kits"}]})");
  assets.write("templates/Items/Kits.json", R"({"children":[{"template":"Items/Medkit","components":[{}]}]})");
  World world(test::optionsFor(assets));
  const Status s = world.loadSceneNow(0);
  ASSERT_FALSE(s.ok());
  // Kits.json gives its top object no name, so the path starts with the default "GameObject". The
  // component without a type is added in Kits.json, so that file is blamed and not Medkit.json.
  EXPECT_EQ(s.error(), "templates/Items/Kits.json: object 'GameObject/Medkit': a component has no type");
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST(ResourceNames, RefuseNamesThatLeaveTheirFolder) {
  // Covers an empty name, the parent folder, both kinds of separator and a control character.
  for (const char* bad : {"", "..", "a/b", "a\\b", "x\x01"}) {
    EXPECT_FALSE(checkResourceName(bad).ok()) << bad;
  }
  EXPECT_TRUE(checkResourceName("helmet_pyro_2").ok());
}

}  // namespace
}  // namespace skirmish
