/*
 * Assembles client worlds and runs a single scene from the command line. makeOfflineWorld fills in
 * the registry and clock, switches the realtime client to offline mode and adds the client systems
 * in a fixed order. runScene builds on it: it checks the profile, adds an HTTP backend if one was
 * chosen, loads the scene, steps the frames and prints a summary. shareTeamWishes instead serves a
 * simulation of several clients.
 */
#include "apps/skirmish/client_setup.h"

#include <ostream>

#include "apps/skirmish/client_display.h"
#include "bots/autopilot.h"
#include "bots/bot_components.h"
#include "frontend/frontend_components.h"
#include "frontend/run_state.h"
#include "heroes/hero_components.h"
#include "match/match_components.h"
#include "modes/mode_components.h"
#include "platform/ads.h"
#include "platform/backend.h"
#include "platform/backend/validation.h"
#include "platform/platform.h"
#include "platform/realtime.h"
#include "platform/realtime/simulation.h"
#include "platform/ui.h"
#include "platform/web.h"

namespace skirmish {

namespace {

void printRun(World& world, std::ostream& out, int frames) {
  // A world may have no RunState; the account part is then left out of the line.
  const RunState* gm = RunState::instan(world);
  out << "scene " << world.sceneIndex() << " '" << world.sceneName() << "': " << frames << " frames, "
      << world.objectCount() << " objects, " << world.time().unscaledTime << " s";
  if (gm != nullptr) {
    out << "; account " << (gm->user.userID.empty() ? "(none)" : gm->user.userID) << ", coins " << gm->user.coin
        << ", diamonds " << gm->user.diamond;
  }
  out << "\n";
}

}  // namespace

std::shared_ptr<const ComponentRegistry> clientRegistry() {
  auto registry = std::make_shared<ComponentRegistry>();
  registerPlatformComponents(*registry);
  registerFrontendComponents(*registry);
  registerHeroComponents(*registry);
  registerMatchComponents(*registry);
  registerModeComponents(*registry);
  registerBotComponents(*registry);
  return registry;
}

// The order matters: window input goes in before the platform systems so that its events feed
// them, and the renderer after them so that it draws the finished frame.
void addClientSystems(World& world, const ClientProfile& profile) {
  ClientDisplay* display = profile.display;
  // A display serves one world, so a later world given the same display runs unseen.
  const bool shown = display != nullptr && !display->attached();
  if (shown) display->attachInput(world);
  // The autopilot stays out of a world that is played by hand in a window. A screenshot run runs
  // on the virtual clock and keeps it.
  if (profile.autopilot && !(shown && display->realTime())) addAutopilot(world);
  addPlatformSystems(world);
  if (shown) display->attachRenderer(world);
  world.addSystem(std::make_unique<AdsService>(world));
  // With a backend URL the caller must still call addHttpBackend, which adds both the
  // BackendClient and the WebAccess skipped here.
  if (!profile.backend.url.empty()) return;
  if (auto backend = EmbeddedBackend::open(world, {.storeFile = profile.storeFile, .profile = profile.name})) {
    world.addSystem<BackendClient>(std::move(backend).value());
  } else {
    // A backend that fails to open is only logged, and the world is still built, without a
    // BackendClient.
    world.log().error("no backend: {}", backend.error());
  }
  world.addSystem(std::make_unique<WebAccess>(world));
}

std::unique_ptr<World> makeOfflineWorld(WorldOptions options, const ClientProfile& profile) {
  if (!options.registry) options.registry = clientRegistry();
  // A display in real time replaces any clock the caller had set.
  if (profile.display != nullptr && profile.display->realTime()) options.clock = std::make_unique<RealClock>();
  auto world = std::make_unique<World>(std::move(options));
  RealtimeClient::addTo(*world, nullptr).setOfflineMode(true);
  addClientSystems(*world, profile);
  return world;
}

Status checkProfileName(std::string_view name) { return checkPlainId(name, "--profile"); }

std::filesystem::path profilePrefsFile(std::string_view profile) { return userDataFolder(profile) / "prefs.json"; }

// A problem with the file is printed but isn't fatal: the caller gets a Prefs object either way.
std::unique_ptr<Prefs> openProfilePrefs(std::string_view profile, std::ostream& err) {
  std::string problem;
  auto prefs = std::make_unique<FilePrefs>(profilePrefsFile(profile), &problem);
  if (!problem.empty()) err << "skirmish: " << problem << "\n";
  return prefs;
}

void enterName(World& world, const std::string& name) {
  auto* field = ui::find<ui::InputField>(world, "InputName");
  // runScene calls this before every step, so it does nothing until the login panel is shown. Once
  // the name is typed the field is no longer empty, which stops it from being entered twice.
  if (field == nullptr || !ui::shown(world, "LoginPanel") || !field->text().empty()) return;
  field->focus();
  field->type(name);
  field->endEdit();
  ui::press(world, "BtnCreate");
}

int runScene(const RunOptions& o, const BackendChoice& backend, ClientDisplay* display, std::ostream& out,
             std::ostream& err) {
  WorldOptions options;
  options.name = "client";
  if (!o.profile.empty()) {
    // The name becomes part of a folder path, so it is checked before the prefs are opened.
    if (Status s = checkProfileName(o.profile); !s) {
      err << "skirmish: " << s.error() << "\n";
      return 2;
    }
    options.prefs = openProfilePrefs(o.profile, err);
  }
  auto world = makeOfflineWorld(std::move(options), {.name = o.profile, .backend = backend, .display = display});
  // The backend has to be in place before the scene loads, since makeOfflineWorld left it out for
  // a URL.
  if (!backend.url.empty()) {
    if (Status s = addHttpBackend(*world, backend); !s) {
      err << "skirmish run: " << s.error() << "\n";
      return 2;
    }
  }
  if (Status s = world->loadSceneNow(o.scene); !s) {
    err << "skirmish run: " << s.error() << "\n";
    return 1;
  }
  // Negative frames mean "until the display is done", but only with a display. Headless, -1 makes
  // the loop condition 0 < -1, so no frame is stepped.
  const bool untilDone = display != nullptr && o.frames < 0;
  int stepped = 0;
  for (; untilDone || stepped < o.frames; ++stepped) {
    if (display != nullptr && display->done()) break;
    if (!o.name.empty()) enterName(*world, o.name);
    world->step();
  }
  printRun(*world, out, stepped);
  return 0;
}

// Publishes each client's team wish, then steps the simulation until every client sees that
// property on all the players it lists. Returns false if a property can't be set, otherwise what
// runUntil reports.
bool shareTeamWishes(Simulation& sim) {
  for (int i = 0; i < sim.size(); ++i) {
    const RunState* gm = RunState::instan(sim.world(i));
    // A client without a RunState still publishes kTeamAny, because the wait below needs the
    // property on every player.
    const Team wish = gm != nullptr ? gm->user.team : kTeamAny;
    if (!sim.client(i).setLocalPlayerProperties({{std::string(kPlayerTeamProperty), wish}})) return false;
  }
  return sim.runUntil(
      [&] {
        for (int i = 0; i < sim.size(); ++i) {
          for (const NetPlayer& p : sim.client(i).players()) {
            if (!p.props.contains(kPlayerTeamProperty)) return false;
          }
        }
        return true;
      },
      5.0);
}

}  // namespace skirmish
