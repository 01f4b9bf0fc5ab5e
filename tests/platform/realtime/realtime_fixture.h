/*
 * Sets up the clients that the room tests act on and records what reaches them. RoomFixture::start
 * must come first: it writes the assets, builds the simulation and prepares each client with a
 * scene and a listener. A test then acts through client() or channel(), lets simulated time pass
 * with settle(), and reads the outcome from notes() and events(). Worlds share one set of assets
 * and one component registry.
 */
#pragma once
// A room of worlds on the in-process hub over a throw-away assets folder: two scenes
// ("Home" 0, "Arena" 1) whose "Channel" object carries scene view 1, an arena cart on
// scene view 2 with position sync, and a spawnable "Test/Hero" template. A MessageLog
// component records the "Note" messages its view receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/realtime.h"
#include "platform/realtime/hub.h"
#include "platform/realtime/simulation.h"
#include "tests/platform/engine/engine_fixture.h"

namespace skirmish::test {

// Registers its handler on the NetworkView of the same object; without a view there it records
// nothing. The log belongs to the component, so loading another scene starts a new one.
class MessageLog : public Component {
 public:
  std::vector<std::string> notes;  // "<sender>:<value>"
  void awake() override {
    auto* view = gameObject().getComponent<NetworkView>();
    if (view == nullptr) return;
    // The handler is typed for one int, so a "Note" with other arguments does not reach it. Value
    // 7 from actor 2 is recorded as "2:7".
    view->handle<int>(*this, "Note", [this](int value, const MessageInfo& info) {
      notes.push_back(std::to_string(info.sender) + ":" + std::to_string(value));
    });
  }
};

// Turns callbacks into strings in one list, so tests can look for a call with its arguments.
// Changed properties are also kept whole for exact comparison.
class RecordingListener : public RealtimeListener {
 public:
  std::vector<std::string> calls;
  // Room and player changes share this list in order of arrival.
  std::vector<Properties> changes;
  void onConnectedToMaster() override { calls.push_back("connected"); }
  void onDisconnected(std::string_view) override { calls.push_back("disconnected"); }
  void onJoinedRoom() override { calls.push_back("joined"); }
  void onLeftRoom() override { calls.push_back("left"); }
  void onJoinRoomFailed(int, std::string_view message) override {
    calls.push_back("joinFailed:" + std::string(message));
  }
  void onCreateRoomFailed(int, std::string_view message) override {
    calls.push_back("createFailed:" + std::string(message));
  }
  void onPlayerEntered(const NetPlayer& p) override { calls.push_back("entered:" + std::to_string(p.actor)); }
  void onPlayerLeft(const NetPlayer& p) override {
    // The suffix tells a player whose place is kept from one who is gone, as in
    // "leftPlayer:2:inactive".
    calls.push_back("leftPlayer:" + std::to_string(p.actor) + (p.inactive ? ":inactive" : ""));
  }
  void onMasterClientSwitched(const NetPlayer& p) override { calls.push_back("master:" + std::to_string(p.actor)); }
  void onRoomPropertiesChanged(const Properties& changed) override {
    calls.push_back("roomProps");
    changes.push_back(changed);
  }
  void onPlayerPropertiesChanged(const NetPlayer& p, const Properties& changed) override {
    calls.push_back("playerProps:" + std::to_string(p.actor));
    changes.push_back(changed);
  }
  void onServiceError(std::string_view message) override { calls.push_back("error:" + std::string(message)); }
  // Matches the whole string anywhere in the history. Calls are not cleared, so one from an
  // earlier step of the test still counts.
  bool saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

inline void writeRoomAssets(const TempAssets& assets) {
  // A scene's position in this array is its index: "Home" is 0 and "Arena" is 1.
  assets.write("scenes/build.json", R"(["Home", "Arena"])");
  assets.write("scenes/Home.json", R"({"name": "Home", "objects": [
    {"name": "Channel", "components": [{"type": "NetworkView", "viewId": 1},
                                       {"type": "MessageLog"}]}]})");
  assets.write("scenes/Arena.json", R"({"name": "Arena", "objects": [
    {"name": "Channel", "components": [{"type": "NetworkView", "viewId": 1},
                                       {"type": "MessageLog"}]},
    {"name": "Cart", "components": [{"type": "NetworkView", "viewId": 2}]}]})");
  // The template gives no view ids, since they are assigned on spawning. Hero and its Gun child
  // take two, such as 2001 and 2002.
  assets.write("templates/Test/Hero.json", R"({"name": "Hero", "components": [
    {"type": "NetworkView", "observedValues": 1}, {"type": "MessageLog"}],
    "children": [{"name": "Gun", "components": [{"type": "NetworkView"}]}]})");
}

// The names must match the "type" strings in the JSON above.
inline std::shared_ptr<ComponentRegistry> roomRegistry() {
  auto r = std::make_shared<ComponentRegistry>();
  r->add<NetworkView>("NetworkView");
  r->add<MessageLog>("MessageLog");
  return r;
}

// N clients over the assets above, every world in the home scene.
class RoomFixture : public ::testing::Test {
 protected:
  void start(int clients, HubOptions hub = {}) {
    writeRoomAssets(assets_);
    auto shared = std::make_shared<const Assets>(assets_.root());
    auto registry = roomRegistry();
    SimulationOptions o;
    o.clients = clients;
    o.hub = std::move(hub);
    // Captures the shared pointers by value, because addLateClient needs these options again after
    // start has returned.
    o.worldOptions = [shared, registry](int i) {
      WorldOptions w;
      w.name = "client" + std::to_string(i);
      w.seed = static_cast<std::uint64_t>(i) + 1;
      w.assets = shared;
      w.registry = registry;
      return w;
    };
    sim_ = std::make_unique<Simulation>(std::move(o));
    for (int i = 0; i < clients; ++i) prepare(i);
  }
  // Home scene, scene following, a listener: what the lobby does for a client.
  void prepare(int i) {
    ASSERT_TRUE(sim_->world(i).loadSceneNow(0).ok());
    sim_->client(i).setAutomaticallySyncScene(true);
    // Listeners are added in client order, which events(i) relies on. Holding them by pointer
    // keeps their addresses valid when the vector grows, as each client is given a reference.
    listeners_.push_back(std::make_unique<RecordingListener>());
    sim_->client(i).addListener(*listeners_.back());
  }
  // Adds a client that is prepared but not connected; the test joins it to a room itself.
  int addLateClient() {
    const int i = sim_->addClient();
    prepare(i);
    return i;
  }

  Simulation& sim() { return *sim_; }
  RealtimeClient& client(int i) { return sim_->client(i); }
  RecordingListener& events(int i) { return *listeners_.at(static_cast<std::size_t>(i)); }
  // Looks the object up on each call, because each scene has its own "Channel". Don't keep the
  // reference across a scene load.
  NetworkView& channel(int i) { return *sim_->world(i).find("Channel")->getComponent<NetworkView>(); }
  std::vector<std::string>& notes(int i) { return sim_->world(i).find("Channel")->getComponent<MessageLog>()->notes; }
  // Advances simulated time. Messages travel while it runs, so results are checked after it and
  // not straight after a call.
  void settle(double seconds = 0.2) { sim_->runFor(seconds); }

 private:
  // Declared before the simulation and so destroyed after it, which keeps the folder in place
  // while the worlds exist.
  TempAssets assets_;
  std::unique_ptr<Simulation> sim_;
  std::vector<std::unique_ptr<RecordingListener>> listeners_;
};

}  // namespace skirmish::test
