#pragma once
// `skirmish sim`: whole headless matches of one offline client, a room of clients on the
// in-process hub, or one online client of a room on a room server, with a JSON report of
// each client's match.

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "apps/skirmish/client_backend.h"

namespace CLI {
class App;
}

namespace skirmish {

class ClientDisplay;
class World;
class DisplaySession;

struct SimOptions {
  int mode = 0;
  int clients = 1;
  std::uint64_t seed = 1;
  std::optional<int> matchTime;  // seconds; overrides the configured match time
  int latencyMs = 0;
  bool json = false;
  bool timings = false;     // wall time per phase of the frame, per world
  bool idleHumans = false;  // the human players stand still instead of playing on the autopilot
  bool noBots = false;      // auto matching off, as the lobby's switch: no bots fill the teams
  BackendChoice backend;
  // Online: one client of this process plays on the room server at `rooms` (HOST:PORT) in
  // room `room`, which it creates when missing, once `players` clients are in.
  std::string rooms;
  std::string room;
  int players = 2;
  bool clientsGiven = false;  // --clients was on the command line (refused with --rooms)
  // Shows client 0 (null: headless). The run stops early once the display is done.
  ClientDisplay* display = nullptr;
};

// Why `sim` will not play these options, or empty when it will.
std::string simRefusal(const SimOptions& options);
// 0 when every client reached the end of its match.
int runSim(const SimOptions& options, std::ostream& out, std::ostream& err);
// `backend` is the root options' choice and `display` the root's display, read when the
// command runs.
void addSimCommand(CLI::App& root, int& exitCode, const BackendChoice& backend, DisplaySession& display);
// What one world's match came to: its actor, team, result, coins, and the roster with
// each hero's kills, deaths and damage (the "worlds" entries of the report).
nlohmann::json matchReport(World& world);

}  // namespace skirmish
