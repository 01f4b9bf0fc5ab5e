// The game client. Headless by default: `skirmish run` steps a scene, `sim` and `quick`
// play whole matches; `--window` shows the command in a window, `--screenshot` writes one
// of its frames. With no command and a display present, the game opens in a window.
#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/skirmish/admin_command.h"
#include "apps/skirmish/client_display.h"
#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/lab_command.h"
#include "apps/skirmish/quick_command.h"
#include "apps/skirmish/sim_command.h"
#include "common/types.h"

int main(int argc, char** argv) {
  CLI::App app{"Skirmish: an online team shooter. Headless commands run on a virtual clock."};
  app.set_version_flag("--version", std::string("skirmish ") + SKIRMISH_VERSION);
  app.require_subcommand(0, 1);
  int exitCode = 0;
  skirmish::BackendChoice backend;
  skirmish::addBackendOptions(app, backend);
  skirmish::DisplaySession display;
  skirmish::addDisplayOptions(app, display.options);

  skirmish::RunOptions runOptions{.scene = skirmish::kLoginScene};
  app.add_option("--profile", runOptions.profile,
                 "profile whose preferences and backend store are used (in the user data folder)");
  app.add_option("--name", runOptions.name, "display name typed into the login scene's name entry when it shows");
  auto* run = app.add_subcommand("run", "load a scene headless and step it");
  run->add_option("--frames", runOptions.frames, "frames to step (at 60 per second)")->check(CLI::NonNegativeNumber);
  run->add_option("--scene", runOptions.scene, "build index: 0 login, 1 home, 2..6 the arenas of modes 0..4")
      ->check(CLI::NonNegativeNumber);
  run->callback([&] {
    exitCode = display.run(
        [&](skirmish::ClientDisplay* shown) {
          return skirmish::runScene(runOptions, backend, shown, std::cout, std::cerr);
        },
        std::cerr);
  });

  skirmish::addSimCommand(app, exitCode, backend, display);
  skirmish::addAdminCommand(app, exitCode);
  skirmish::addQuickCommand(app, exitCode, backend, runOptions.profile, runOptions.name, display);
  skirmish::addLabCommand(app, exitCode, backend);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (app.get_subcommands().empty()) {
    if (!display.options.shows() && !skirmish::displayPresent()) {
      std::cout << app.help();
      return 0;
    }
    // The game itself: from the sign-in scene until the window closes (a screenshot run
    // gives up two minutes after its time).
    display.options.window = display.options.window || !display.options.screenshot;
    const int limit = display.options.screenshot ? static_cast<int>((display.options.after + 120.0) * 60.0) : -1;
    exitCode = display.run(
        [&](skirmish::ClientDisplay* shown) {
          return skirmish::runScene(
              {.scene = skirmish::kLoginScene, .frames = limit, .profile = runOptions.profile, .name = runOptions.name},
              backend, shown, std::cout, std::cerr);
        },
        std::cerr);
  }
  return exitCode;
}
