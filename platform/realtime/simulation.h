#pragma once
// Many clients in one process: N worlds, each with a RealtimeClient on one Hub, stepped
// in lockstep (the hub first, then every world in index order), so a room of clients
// runs deterministically. Tests and `skirmish sim` use it.
//
//   Simulation sim({.clients = 3, .worldOptions = myOptions});
//   ASSERT_TRUE(sim.connectAllToRoom("match"));
//   sim.runUntil([&] { return ...; }, 5.0);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/realtime/hub.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

struct SimulationOptions {
  int clients = 2;
  double frameSeconds = 1.0 / 60.0;
  HubOptions hub;
  // The options of client i's world (assets, registry, seed); register game components
  // here. Default: name "client<i>", seed i + 1, the default assets, no components.
  std::function<WorldOptions(int index)> worldOptions;
  // Client i's realtime settings. Default: user id and nickname "client<i>".
  std::function<RealtimeSettings(int index)> realtimeSettings;
};

class Simulation {
 public:
  explicit Simulation(SimulationOptions options = {});
  ~Simulation();

  int size() const { return static_cast<int>(worlds_.size()); }
  World& world(int index) { return *worlds_.at(static_cast<std::size_t>(index)); }
  RealtimeClient& client(int index) { return *clients_.at(static_cast<std::size_t>(index)); }
  Hub& hub() { return hub_; }
  // The hub link of client i (for latency and broken links).
  LinkId link(int index) const { return links_.at(static_cast<std::size_t>(index)); }
  // Adds one more client (a late joiner); returns its index.
  int addClient();

  // One frame: the hub's clock moves, then every world steps.
  void step();
  // Steps until the condition holds or `maxSeconds` passed; true if it held.
  bool runUntil(const std::function<bool()>& condition, double maxSeconds);
  void runFor(double seconds);
  double time() const { return hub_.now(); }

  // Connects clients [first, last) (all by default) to the best region.
  bool connectAll(int first = 0, int last = -1, double maxSeconds = 5.0);
  // Connects clients [0, count) and puts them in one room that client 0 creates (so it
  // is the master), joining in index order. True when all are in.
  bool connectAllToRoom(const std::string& room, const RoomOptions& options = {}, int count = -1,
                        double maxSeconds = 5.0);
  // Client i joins a room by name; true when it is in.
  bool join(int index, const std::string& room, double maxSeconds = 5.0);

 private:
  SimulationOptions options_;
  Hub hub_;
  std::vector<std::unique_ptr<World>> worlds_;
  std::vector<RealtimeClient*> clients_;
  std::vector<LinkId> links_;
};

}  // namespace skirmish
