#pragma once
// A world with the animation system over a throw-away assets folder, a component that
// records the animation events it receives, and a log capture for the world's warnings.

#include <spdlog/sinks/ringbuffer_sink.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "tests/platform/engine/engine_fixture.h"

namespace skirmish::test {

class EventLog : public Component {
 public:
  std::vector<std::string> calls;
  bool invokeMethod(std::string_view method) override {
    calls.emplace_back(method);
    return true;
  }
  int count(std::string_view method) const {
    int n = 0;
    for (const auto& c : calls) n += c == method ? 1 : 0;
    return n;
  }
};

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerAnimationComponents(*registry);
    WorldOptions o;
    o.assets = std::make_shared<const Assets>(assets.root());
    o.registry = registry;
    world = std::make_unique<World>(std::move(o));
    addAnimation(*world);
    world->log().sinks().push_back(logSink);
  }
  // An object with an event log and an animator running the controller text.
  Animator& animated(const std::string& controllerJson, const std::string& file = "animators/test.json") {
    assets.write(file, controllerJson);
    GameObject& o = world->createObject("Model");
    events = &o.addComponent<EventLog>();
    Animator& a = o.addComponent<Animator>();
    EXPECT_TRUE(a.setController(file).ok());
    return a;
  }
  int logLinesWith(const std::string& text) const {
    int n = 0;
    for (const auto& line : logSink->last_formatted()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  TempAssets assets;
  std::unique_ptr<World> world;
  EventLog* events = nullptr;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> logSink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
};

}  // namespace skirmish::test
