// The game client. Headless by default: `skirmish run` steps a scene, later commands play
// whole matches; a window comes with the renderer.
#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/skirmish/admin_command.h"
#include "apps/skirmish/client_setup.h"
#include "apps/skirmish/sim_command.h"
#include "common/types.h"

int main(int argc, char** argv) {
  CLI::App app{"Skirmish: an online team shooter. Headless commands run on a virtual clock."};
  app.set_version_flag("--version", std::string("skirmish ") + SKIRMISH_VERSION);
  app.require_subcommand(0, 1);
  int exitCode = 0;
  skirmish::BackendChoice backend;
  skirmish::addBackendOptions(app, backend);

  skirmish::RunOptions runOptions{.scene = skirmish::kLoginScene};
  app.add_option("--profile", runOptions.profile,
                 "profile whose preferences and backend store are used (in the user data folder)");
  app.add_option("--name", runOptions.name, "display name typed into the login scene's name entry when it shows");
  auto* run = app.add_subcommand("run", "load a scene headless and step it");
  run->add_option("--frames", runOptions.frames, "frames to step (at 60 per second)")->check(CLI::NonNegativeNumber);
  run->add_option("--scene", runOptions.scene, "build index: 0 login, 1 home, 2..6 the arenas of modes 0..4")
      ->check(CLI::NonNegativeNumber);
  run->callback([&] { exitCode = skirmish::runScene(runOptions, backend, std::cout, std::cerr); });

  skirmish::addSimCommand(app, exitCode, backend);
  skirmish::addAdminCommand(app, exitCode);
  skirmish::addQuickCommand(app, exitCode, backend);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
  }
  return exitCode;
}
