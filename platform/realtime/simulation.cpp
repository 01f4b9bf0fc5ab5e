/*
 * Builds worlds that each hold a realtime client on one shared hub and moves them forward by hand.
 * addClient appends to the worlds, links and clients in one go, so an index names the same
 * participant in all three. Nothing waits on a real clock: the connect and join calls make a
 * request, then run frames through runUntil until the clients report the wanted state or the hub's
 * time is up.
 */
#include "platform/realtime/simulation.h"

namespace skirmish {

Simulation::Simulation(SimulationOptions options) : options_(std::move(options)), hub_(options_.hub) {
  for (int i = 0; i < options_.clients; ++i) addClient();
}

Simulation::~Simulation() {
  // Worlds go first: their clients close links on the hub.
  clients_.clear();
  worlds_.clear();
}

int Simulation::addClient() {
  // Taken before the push below, so it is the slot the new world, link and client will occupy.
  const int index = size();
  WorldOptions wo;
  if (options_.worldOptions) {
    wo = options_.worldOptions(index);
  } else {
    wo.name = "client" + std::to_string(index);
    wo.seed = static_cast<std::uint64_t>(index) + 1;
  }
  RealtimeSettings rs;
  if (options_.realtimeSettings) {
    rs = options_.realtimeSettings(index);
  } else {
    rs.userId = "client" + std::to_string(index);
    rs.nickname = rs.userId;
  }
  worlds_.push_back(std::make_unique<World>(std::move(wo)));
  auto transport = hub_.makeTransport();
  // Read straight after makeTransport, before another transport can be made, so that the stored
  // link belongs to this client.
  links_.push_back(hub_.lastLink());
  clients_.push_back(&RealtimeClient::addTo(*worlds_.back(), std::move(transport), std::move(rs)));
  return index;
}

void Simulation::step() {
  hub_.advance(options_.frameSeconds);
  for (auto& w : worlds_) w->step(options_.frameSeconds);
}

bool Simulation::runUntil(const std::function<bool()>& condition, double maxSeconds) {
  // The deadline is in hub time. The condition is tested before the first step and again after the
  // last one, so a limit of 0 still gives it one test.
  const double end = hub_.now() + maxSeconds;
  while (!condition()) {
    if (hub_.now() >= end) return false;
    step();
  }
  return true;
}

void Simulation::runFor(double seconds) {
  // The small margin absorbs rounding in the summed frame times: if 60 frames of 1/60 land a hair
  // below 1.0, no 61st step runs.
  const double end = hub_.now() + seconds;
  while (hub_.now() + 1e-9 < end) step();
}

bool Simulation::connectAll(int first, int last, double maxSeconds) {
  if (last < 0) last = size();
  for (int i = first; i < last; ++i) {
    // Every request goes out before any waiting starts, so the clients connect during the same
    // frames and share one time limit.
    if (!client(i).connectToBestRegion()) return false;
  }
  return runUntil(
      [&] {
        for (int i = first; i < last; ++i) {
          if (!client(i).isConnected()) return false;
        }
        return true;
      },
      maxSeconds);
}

bool Simulation::join(int index, const std::string& room, double maxSeconds) {
  if (!client(index).isConnected() && !connectAll(index, index + 1, maxSeconds)) return false;
  if (!client(index).joinRoom(room)) return false;
  return runUntil([&] { return client(index).inRoom(); }, maxSeconds);
}

bool Simulation::connectAllToRoom(const std::string& room, const RoomOptions& options, int count, double maxSeconds) {
  if (count < 0) count = size();
  if (!connectAll(0, count, maxSeconds)) return false;
  // The room must exist before the others join it by name, hence the wait for client 0 first.
  if (!client(0).createRoom(room, options)) return false;
  if (!runUntil([&] { return client(0).inRoom(); }, maxSeconds)) return false;
  // Each join has its own limit. With 3 clients that stay connected and 5 seconds, the whole call
  // may take about 5 + 5 + 2 × 5 = 20 seconds.
  for (int i = 1; i < count; ++i) {
    if (!join(i, room, maxSeconds)) return false;
  }
  return true;
}

}  // namespace skirmish
