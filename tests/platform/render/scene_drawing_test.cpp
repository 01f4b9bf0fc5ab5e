// What the renderer takes from a world: the camera it draws through, the colour of each
// material, and the shapes of meshes, skeletons, colliders and beams.

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/render/render_fixture.h"

namespace skirmish {
namespace {

using test::RenderTest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ActiveCamera : public RenderTest {};

// The first-person camera is on from the start; the overview and the fixed cameras are
// shown and hidden as the match goes. The one enabled last is drawn.
TEST_F(ActiveCamera, IsTheCameraEnabledLast) {
  ASSERT_TRUE(load(R"([
    {"name": "CamFPS", "components": [{"type": "Camera"}]},
    {"name": "CamOverview", "active": false, "children": [{"name": "CameraC", "components": [{"type": "Camera"}]}]},
    {"name": "Cams", "active": false, "children": [{"name": "Cam0", "components": [{"type": "Camera"}]}]}])")
                  .ok());
  GameObject& fps = *world->find("CamFPS");
  // The second argument lets find() reach objects that are inactive, as this one and "Cams" are
  // after the load.
  GameObject& overview = *world->find("CamOverview", true);
  GameObject& fixed = *world->find("Cams", true);
  const auto drawn = [&] {
    const Camera* c = activeCamera(*world);
    return c != nullptr ? c->gameObject().name() : std::string("none");
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;
  };
  // The steps run in order on one world, and each builds on the state the one before left. Hiding
  // the latest camera brings back the one enabled before it, and switching a camera off and on
  // puts it on top. Disabling the component counts the same as hiding its object.
  const Step steps[] = {
      {"first person only", [] {}, "CamFPS"},
      {"overview shown", [&] { overview.setActive(true); }, "CameraC"},
      {"fixed shown over both", [&] { fixed.setActive(true); }, "Cam0"},
      {"fixed hidden: back to the overview", [&] { fixed.setActive(false); }, "CameraC"},
      {"first person shown again on top", [&] { fps.setActive(false), fps.setActive(true); }, "CamFPS"},
      {"its camera switched off", [&] { fps.getComponent<Camera>()->setEnabled(false); }, "CameraC"},
      {"none", [&] { overview.setActive(false); }, "none"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(drawn(), s.expected) << s.what;
  }
}

TEST_F(ActiveCamera, ADestroyedCameraIsNoLongerDrawn) {
  ASSERT_TRUE(load(R"([{"name": "A", "components": [{"type": "Camera"}]},
                       {"name": "B", "components": [{"type": "Camera"}]}])")
                  .ok());
  // Both cameras are enabled by the load, B after A, so B is the one drawn.
  ASSERT_EQ(&activeCamera(*world)->gameObject(), world->find("B"));
  world->destroy(*world->find("B"));
  // Lets a step pass after destroy() before asking again; the choice must then fall back to A and
  // not refer to the dead camera.
  world->step(0.02);
  ASSERT_NE(activeCamera(*world), nullptr);
  EXPECT_EQ(activeCamera(*world)->gameObject().name(), "A");
}

TEST(MaterialColours, ANameBeatsItsEndingAndTheFallbackTakesTheRest) {
  // Lookup goes from the full name to the ending to the fallback. "Odd_Red" fits both its own
  // entry and "_Red", and its own entry wins. A colour of three numbers gets an alpha of 1.
  auto m = MaterialColours::fromJson(Json::parse(R"({"fallback": [0.5, 0.5, 0.5],
      "endings": {"_Red": [1, 0, 0], "_Blue": [0, 0, 1, 1]}, "materials": {"Odd_Red": [1, 1, 0, 0.5]}})"));
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value().colour("Soldier_Body_Red"), Vec4(1, 0, 0, 1));
  EXPECT_EQ(m.value().colour("Soldier_Body_Blue"), Vec4(0, 0, 1, 1));
  EXPECT_EQ(m.value().colour("Odd_Red"), Vec4(1, 1, 0, 0.5f));
  EXPECT_EQ(m.value().colour("Red"), Vec4(0.5f, 0.5f, 0.5f, 1)) << "an ending needs its underscore";
  EXPECT_EQ(m.value().colour(""), Vec4(0.5f, 0.5f, 0.5f, 1));
}

TEST(MaterialColours, ABadTableNamesItsField) {
  // In turn: too few numbers, a text for a colour, a layer out of range, a component that is not a
  // number, and a table that is not an object.
  for (const char* bad : {R"({"materials": {"A": [1, 0]}})", R"({"endings": {"_Red": "red"}})",
                          R"({"colliderLayers": [40]})", R"({"background": [1, 0, "x"]})", R"([1, 2])"}) {
    auto m = MaterialColours::fromJson(Json::parse(bad));
    EXPECT_FALSE(m.ok()) << bad;
  }
  // The error gives the path to the entry, so whoever edits the table can find it.
  EXPECT_NE(MaterialColours::fromJson(Json::parse(R"({"materials": {"A": [1]}})")).error().find("materials.A"),
            std::string::npos);
}

TEST(MaterialColours, TheGameTableLoads) {
  auto m = MaterialColours::load(Assets(Assets::defaultRoot()));
  ASSERT_TRUE(m.ok()) << m.error();
  // Compares the two teams with each other instead of with fixed numbers, so the palette can
  // change as long as they differ. The alpha of 0 is what keeps an invisible Spy out of the draw
  // list.
  EXPECT_NE(m.value().colour("Soldier_Body_Red"), m.value().colour("Soldier_Body_Blue"));
  EXPECT_EQ(m.value().colour("Spy_Invisible").a, 0.0f);
}

// Each test loads a scene, lets collectWorld() fill `list`, and looks at the shapes in it. The
// colours are those of the table in RenderTest.
class CollectWorld : public RenderTest {
 protected:
  // Compares colours exactly, alpha included, so a half-faded shape does not count as its full
  // colour.
  int count(UnitShape shape, const Vec4& colour) {
    int n = 0;
    for (const ShapeDraw& s : list.shapes()) n += s.shape == shape && s.colour == colour ? 1 : 0;
    return n;
  }
  // Used again for each collection in a test; collectWorld() replaces what it held, so shapes do
  // not add up.
  DrawList list;
};

// A skeleton of two bones: each a capsule (a cylinder between two spheres) from its
// parent to itself, which follows the bone when the animator moves it.
TEST_F(CollectWorld, ASkeletonFollowsItsBones) {
  ASSERT_TRUE(load(R"([{"name": "Hero", "children": [{"name": "TPS", "children": [
      {"name": "Body", "components": [{"type": "MeshMaterials", "materials": ["Soldier_Body_Red"], "shape": "bones",
        "bones": [{"bone": "Hips", "radius": 0.2}, {"bone": "Hips/Head", "radius": 0.1}, {"bone": "Nowhere"}]}]},
      {"name": "Hips", "position": [0, 1, 0], "children": [{"name": "Head", "position": [0, 0.8, 0]}]}]}]}])")
                  .ok());
  // Two bones give 2 cylinders and 2 x 2 = 4 spheres. The third entry, "Nowhere", matches no
  // object and is passed over without failing the load.
  collectWorld(*world, colours, list);
  EXPECT_EQ(count(UnitShape::Cylinder, Vec4(1, 0, 0, 1)), 2);
  EXPECT_EQ(count(UnitShape::Sphere, Vec4(1, 0, 0, 1)), 4);
  const auto headTop = [&] {
    float top = -1e9f;
    // Column 3 of the model matrix is the position, so this finds the highest centre of a shape,
    // not its upper edge: hips at 1 plus head at 0.8 is 1.8.
    for (const ShapeDraw& s : list.shapes()) top = std::max(top, s.model[3].y);
    return top;
  };
  EXPECT_NEAR(headTop(), 1.8f, 1e-4f);
  // Only the transform changes, not the mesh, so the new height of 1 + 0.5 = 1.5 shows that bones
  // are read afresh at each collection.
  world->find("Head")->transform().setLocalPosition(Vec3(0, 0.5f, 0));  // a pose bends the neck
  collectWorld(*world, colours, list);
  EXPECT_NEAR(headTop(), 1.5f, 1e-4f);

  // A team swap repaints it; the Spy's invisibility takes it out of the frame.
  auto* mesh = world->find("Body")->getComponent<MeshMaterials>();
  mesh->setMaterials({"Soldier_Body_Blue"});
  collectWorld(*world, colours, list);
  EXPECT_EQ(count(UnitShape::Cylinder, Vec4(0, 0, 1, 1)), 2);
  // This material has an alpha of 0, and such shapes are left out altogether, not drawn
  // transparent.
  mesh->setMaterials({"Spy_Invisible"});
  collectWorld(*world, colours, list);
  EXPECT_TRUE(list.shapes().empty());
}

// Solid colliders on the drawn layers show in the colour of their group; triggers, other
// layers, hidden objects and disabled colliders do not. A mesh without a shape takes its
// collider's.
TEST_F(CollectWorld, CollidersOfTheDrawnLayersInTheirGroupsColour) {
  ASSERT_TRUE(load(R"([{"name": "Level", "children": [{"name": "Walls", "children": [
      {"name": "North", "layer": 9, "components": [{"type": "BoxCollider", "size": [10, 4, 1]}]},
      {"name": "Zone", "layer": 9, "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Hidden", "layer": 9, "active": false, "components": [{"type": "BoxCollider"}]},
      {"name": "Off", "layer": 9, "components": [{"type": "BoxCollider", "enabled": false}]},
      {"name": "Body", "layer": 11, "components": [{"type": "CapsuleCollider"}]}]}]},
    {"name": "Shot", "components": [{"type": "SphereCollider", "radius": 0.25},
                                    {"type": "MeshMaterials", "materials": ["Odd_Red"]}]},
    {"name": "Kit", "components": [{"type": "MeshMaterials", "materials": ["Kit_Blue"], "shape": "box",
                                    "size": [2, 1, 3]}]}])")
                  .ok());
  collectWorld(*world, colours, list);
  // North, Shot and Kit remain. Shot has both a collider and a mesh but gives one shape, in the
  // mesh's colour. It names no layer and is still drawn, while Body on layer 11 is not among the
  // drawn layers 0 and 9.
  ASSERT_EQ(list.shapes().size(), 3u);
  EXPECT_EQ(count(UnitShape::Box, Vec4(0, 1, 0, 1)), 1) << "the wall, coloured as Walls";
  EXPECT_EQ(count(UnitShape::Sphere, Vec4(1, 1, 0, 1)), 1) << "the shot, as its collider";
  EXPECT_EQ(count(UnitShape::Box, Vec4(0, 0, 1, 1)), 1) << "the kit, as its own shape";
  for (const ShapeDraw& s : list.shapes()) {
    // Nothing in the scene is rotated, so the diagonal of the model matrix is the size. The unit
    // shapes are one unit across, which turns a radius of 0.25 into 0.5.
    const Vec3 size(s.model[0][0], s.model[1][1], s.model[2][2]);
    const Vec3 expected = s.colour == Vec4(0, 1, 0, 1)   ? Vec3(10, 4, 1)
                          : s.colour == Vec4(0, 0, 1, 1) ? Vec3(2, 1, 3)
                                                         : Vec3(0.5f);
    EXPECT_EQ(size, expected);
  }
}

TEST_F(CollectWorld, ABeamIsDrawnAsItShowsAndFades) {
  // Without growth time or fade delay, the beam has its full length at once and starts to fade as
  // soon as it is told to.
  ASSERT_TRUE(load(R"([{"name": "Origin", "components": [{"type": "BeamEffect", "growSeconds": 0, "fadeDelay": 0,
                                                           "fadeSeconds": 1, "materials": ["Beam_Red"]}]}])")
                  .ok());
  auto* beam = world->find("Origin")->getComponent<BeamEffect>();
  collectWorld(*world, colours, list);
  EXPECT_TRUE(list.shapes().empty()) << "off";
  beam->setEndPoint(Vec3(0, 0, 4));
  beam->switchOn();
  // Updates the drawn line without a world step, so no time passes before the shape is checked.
  beam->redraw();
  collectWorld(*world, colours, list);
  ASSERT_EQ(list.shapes().size(), 1u);
  EXPECT_EQ(list.shapes()[0].shape, UnitShape::Cylinder);
  EXPECT_NEAR(list.shapes()[0].model[3].z, 2.0f, 1e-5f) << "centred between origin and end";
  beam->fadeOut();
  // Half of the one-second fade leaves an alpha near 0.5; the colour in the list carries the
  // beam's opacity.
  world->step(0.5);
  collectWorld(*world, colours, list);
  ASSERT_EQ(list.shapes().size(), 1u);
  EXPECT_NEAR(list.shapes()[0].colour.a, 0.5f, 0.05f);
}

TEST_F(CollectWorld, AMeshWithABadShapeFailsTheLoad) {
  // An unknown shape, a size with a zero side, a bone without a name and a negative radius. Each
  // must stop the load with an error instead of drawing something odd.
  for (const char* mesh : {R"({"type": "MeshMaterials", "shape": "cone"})",
                           R"({"type": "MeshMaterials", "shape": "box", "size": [1, 0, 1]})",
                           R"({"type": "MeshMaterials", "shape": "bones", "bones": [{"radius": 1}]})",
                           R"({"type": "MeshMaterials", "shape": "bones", "bones": [{"bone": "A", "radius": -1}]})"}) {
    EXPECT_FALSE(load(std::string(R"([{"name": "M", "components": [)") + mesh + "]}]").ok()) << mesh;
  }
}

}  // namespace
}  // namespace skirmish
