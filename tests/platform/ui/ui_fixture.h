#pragma once
// A world with the widget components and pointer routing, over a throw-away assets folder.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "tests/platform/engine/engine_fixture.h"

namespace skirmish::test {

// Records the named calls a button's scene settings make on it.
class MethodLog : public Component {
 public:
  std::vector<std::string> calls;
  bool invokeMethod(std::string_view method) override {
    calls.emplace_back(method);
    return method != "Unknown";
  }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    auto registry = std::make_shared<ComponentRegistry>();
    ui::registerUiComponents(*registry);
    registry->add<MethodLog>("MethodLog");
    WorldOptions o;
    o.assets = std::make_shared<const Assets>(assets.root());
    o.registry = registry;
    world = std::make_unique<World>(std::move(o));
    ui::addUi(*world);
  }
  // Loads a scene of the given objects as build index 0.
  void load(const std::string& objects) {
    assets.write("scenes/build.json", R"(["S"])");
    assets.write("scenes/S.json", R"({"name": "S", "objects": )" + objects + "}");
    const Status s = world->loadSceneNow(0);
    ASSERT_TRUE(s.ok()) << s.error();
  }

  TempAssets assets;
  std::unique_ptr<World> world;
};

}  // namespace skirmish::test
