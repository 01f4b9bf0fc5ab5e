#pragma once
// A world with the render and physics components over a throw-away assets folder, with
// the camera order, and a colour table every case shares.

#include <memory>
#include <string>

#include "platform/physics.h"
#include "platform/render.h"
#include "tests/platform/engine/engine_fixture.h"

namespace skirmish::test {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerRenderComponents(*registry);
    registerPhysicsComponents(*registry);
    WorldOptions o;
    o.assets = std::make_shared<const Assets>(assets.root());
    o.registry = registry;
    world = std::make_unique<World>(std::move(o));
    addCameraOrder(*world);
    auto table = MaterialColours::fromJson(Json::parse(R"({
      "fallback": [0.5, 0.5, 0.5, 1], "colliderLayers": [0, 9],
      "endings": {"_Red": [1, 0, 0, 1], "_Blue": [0, 0, 1, 1]},
      "materials": {"Spy_Invisible": [0, 0, 0, 0], "Walls": [0, 1, 0, 1], "Odd_Red": [1, 1, 0, 1]}})"));
    EXPECT_TRUE(table.ok()) << table.error();
    colours = std::move(table.value());
  }
  // Loads a scene of the given objects as build index 0.
  Status load(const std::string& objects) {
    assets.write("scenes/build.json", R"(["S"])");
    assets.write("scenes/S.json", R"({"name": "S", "objects": )" + objects + "}");
    return world->loadSceneNow(0);
  }

  TempAssets assets;
  std::unique_ptr<World> world;
  MaterialColours colours;
};

}  // namespace skirmish::test
