#pragma once
// `skirmish sim`: whole headless matches of one offline client or a room of clients on
// the in-process hub, with a JSON report of each client's match.

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "apps/skirmish/client_backend.h"

namespace CLI {
class App;
}

namespace skirmish {

struct SimOptions {
  int mode = 0;
  int clients = 1;
  std::uint64_t seed = 1;
  std::optional<int> matchTime;  // seconds; overrides the configured match time
  int latencyMs = 0;
  bool json = false;
  BackendChoice backend;
};

// 0 when every client reached the end of its match.
int runSim(const SimOptions& options, std::ostream& out, std::ostream& err);
// `backend` is the root options' choice, read when the command runs.
void addSimCommand(CLI::App& root, int& exitCode, const BackendChoice& backend);
// `skirmish quick`: one offline quick battle, reported like `sim`.
void addQuickCommand(CLI::App& root, int& exitCode, const BackendChoice& backend);

}  // namespace skirmish
