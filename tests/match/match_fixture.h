#pragma once
// Arena matches for tests: one offline client, or a room of clients on the in-process hub,
// set up as the lobby sets them up and loaded into an arena.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/skirmish/client_setup.h"
#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "match/hud.h"
#include "match/match_roster.h"
#include "platform/audio.h"
#include "platform/realtime/simulation.h"
#include "platform/ui.h"

namespace skirmish::test {

// A wall clock that runs at `rate` times the frames' pace (a device whose clock drifts).
class DriftingClock final : public WallClock {
 public:
  explicit DriftingClock(double rate) : rate_(rate) {}
  UtcTime now() const override { return now_; }
  void advance(double seconds) override {
    now_ += std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(seconds * rate_));
  }

 private:
  double rate_;
  UtcTime now_{std::chrono::seconds(1'800'000'000)};
};

inline RunState& prepareMatch(World& world, const std::vector<int>& actors, int mode, int matchTime) {
  auto& gm = world.createObject("GameManagerAll").addComponent<RunState>();
  gm.autoMatching = true;
  gm.roomActors = actors;
  gm.roomPlayer = actors;
  gm.matchTime[static_cast<std::size_t>(mode)] = matchTime;
  return gm;
}

inline ArenaManager& arena(World& world) { return *ArenaManager::instan(world); }

inline std::string clockText(World& world) { return ui::text(world, "TxtTime"); }

inline int cueCount(World& world, std::string_view clip) { return world.system<AudioSystem>()->playCount(clip); }

struct RoomMatchOptions {
  int clients = 3;
  int mode = 0;
  int matchTime = 20;
  std::vector<double> clockRates;   // per client; 1 when absent
  std::filesystem::path storeFile;  // the clients' backend store; empty: the default one
};

// K clients in one room; client 0 is the master. `start()` loads the arena everywhere.
class RoomMatch {
 public:
  explicit RoomMatch(RoomMatchOptions o) : options_(std::move(o)), sim_(simulationOptions()) {
    for (int i = 0; i < sim_.size(); ++i) addClientSystems(sim_.world(i), {.storeFile = options_.storeFile});
  }

  bool meet() {
    if (!sim_.connectAllToRoom("match")) return false;
    actors_.clear();
    for (const NetPlayer& p : sim_.client(0).players()) actors_.push_back(p.actor);
    std::sort(actors_.begin(), actors_.end());
    for (int i = 0; i < sim_.size(); ++i) {
      sim_.client(i).setAutomaticallySyncScene(true);
      prepareMatch(sim_.world(i), actors_, options_.mode, options_.matchTime);
    }
    return true;
  }
  // The sides chosen in `user.team` since `meet()` go out as the lobby sends them.
  void start() {
    if (!shareTeamWishes(sim_)) ADD_FAILURE() << "the team choices did not reach every client";
    sim_.client(0).loadLevel(arenaSceneIndex(static_cast<GameMode>(options_.mode)));
  }
  bool allInArena() {
    for (int i = 0; i < sim_.size(); ++i) {
      if (ArenaManager::instan(sim_.world(i)) == nullptr) return false;
    }
    return true;
  }

  Simulation& sim() { return sim_; }
  World& world(int i) { return sim_.world(i); }
  const std::vector<int>& actors() const { return actors_; }

 private:
  SimulationOptions simulationOptions() {
    SimulationOptions so;
    so.clients = options_.clients;
    auto registry = clientRegistry();
    so.worldOptions = [this, registry](int i) {
      WorldOptions w;
      w.name = "client" + std::to_string(i);
      w.seed = static_cast<std::uint64_t>(i) + 1;
      w.registry = registry;
      const double rate = static_cast<std::size_t>(i) < options_.clockRates.size()
                              ? options_.clockRates[static_cast<std::size_t>(i)]
                              : 1.0;
      w.clock = std::make_unique<DriftingClock>(rate);
      return w;
    };
    return so;
  }

  RoomMatchOptions options_;
  Simulation sim_;
  std::vector<int> actors_;
};

}  // namespace skirmish::test
