#pragma once
// `skirmish quick`: one quick battle played headless the way a player plays it, from the
// login scene through the home screen, the matching countdown and the arena back home,
// on a profile whose preferences and backend store persist, so its coins add up.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "apps/skirmish/client_backend.h"

namespace CLI {
class App;
}

namespace skirmish {

class ClientDisplay;
class DisplaySession;

struct QuickOptions {
  int mode = 0;
  std::optional<int> hero;  // the hero chosen at home; none: the one the account last used
  std::string name;         // typed into the name entry of a new account; empty: "Player" and four digits
  std::string profile;      // empty: the default profile's folder
  std::uint64_t seed = 1;
  bool json = false;
  BackendChoice backend;
  ClientDisplay* display = nullptr;  // shows the run (null: headless)
};

// 0 when the match ended and its payment was answered; progress lines go to `err`.
int runQuick(const QuickOptions& options, std::ostream& out, std::ostream& err);
// `backend` and `profile`/`name` are the root's options, read when the command runs.
void addQuickCommand(CLI::App& root, int& exitCode, const BackendChoice& backend, const std::string& profile,
                     const std::string& name, DisplaySession& display);

}  // namespace skirmish
