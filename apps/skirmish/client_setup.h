#pragma once
// How the client executable puts a world together: every component type the game files
// use, and every system a client world runs.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "apps/skirmish/client_backend.h"
#include "platform/engine.h"

namespace skirmish {

class ClientDisplay;
class Simulation;

// Whose files a client world uses and which backend it talks to. A profile's preferences
// and embedded backend store live in userDataFolder(profile).
struct ClientProfile {
  std::string name;                  // empty: the default profile
  std::filesystem::path storeFile;   // empty: EmbeddedBackend::defaultStoreFile(name)
  BackendChoice backend;             // a server URL: the caller adds it (addHttpBackend)
  ClientDisplay* display = nullptr;  // shows the world in a window (null: headless)
  // The local player's hero plays itself (bots/autopilot.h), unless a window shows this
  // world for a person to play.
  bool autopilot = false;
};

std::shared_ptr<const ComponentRegistry> clientRegistry();
// Adds the platform systems a client needs (the realtime client is the caller's), the ads
// service and, unless a backend server was chosen, the embedded backend on the profile's
// store (none, logged, when it cannot be opened) with web access that probes it, and the
// display's window around them when there is one that no world holds yet.
void addClientSystems(World& world, const ClientProfile& profile = {});
// A client world that plays offline (the realtime client in offline mode), headless or on
// the display (on the real clock when the display says so).
std::unique_ptr<World> makeOfflineWorld(WorldOptions options, const ClientProfile& profile = {});

// Profile names are file names: 1..64 of [A-Za-z0-9_-].
Status checkProfileName(std::string_view name);
// The preferences file of a profile (the default profile's for an empty name).
std::filesystem::path profilePrefsFile(std::string_view profile);
// The preferences of a profile, kept in its file; a corrupt or unreadable file is reported
// to `err` and the preferences start empty.
std::unique_ptr<Prefs> openProfilePrefs(std::string_view profile, std::ostream& err);
// Plays the login scene's name entry as a player would: types the name and confirms, when
// the entry shows with the field empty.
void enterName(World& world, const std::string& name);

struct RunOptions {
  int scene = 0;
  int frames = 600;
  std::string profile;  // empty: in-memory preferences and the default profile's store
  std::string name;     // typed into the login scene's name entry when it shows
};
// Loads a scene offline and steps it (with a display and frames < 0: until it is done);
// prints the scene it ended in, the account and both balances. 0 on success.
int runScene(const RunOptions& options, const BackendChoice& backend, ClientDisplay* display, std::ostream& out,
             std::ostream& err);

// What the room lobby does before a match: every client's side choice (`User::team` of its
// RunState) as its player property, known to every client. False when it does not get
// round within 5 s.
bool shareTeamWishes(Simulation& sim);

}  // namespace skirmish
