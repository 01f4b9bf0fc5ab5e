/*
 * Opens the client's window and ties it to a world, either for play or to take a screenshot.
 * DisplaySession opens the display on the first command that needs it and keeps it for later ones.
 * The world's setup calls attachInput and then attachRenderer, and the systems they add write into
 * the shared WindowReport. done reads that report to end the run, and exitCode reads it to judge a
 * screenshot.
 */
#include "apps/skirmish/client_display.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ostream>

#include "common/types.h"
#include "platform/engine/world.h"
#include "platform/window/game_window.h"
#include "platform/window/window_systems.h"

namespace skirmish {

// The constructor is private, so make_unique can't reach it. window_ is filled before the display
// is handed out, which is why the attach methods dereference it unchecked.
Result<std::unique_ptr<ClientDisplay>> ClientDisplay::open(const DisplayOptions& options) {
  std::unique_ptr<ClientDisplay> display(new ClientDisplay(options));
  // Vsync is only for play on the real clock; a screenshot run shouldn't wait for the monitor.
  WindowSettings settings{
      .width = options.width, .height = options.height, .vsync = options.window && !options.screenshot};
  auto window = GameWindow::open(settings);
  if (!window) return Result<std::unique_ptr<ClientDisplay>>::failure(window.error());
  display->window_ = std::move(window.value());
  return display;
}

ClientDisplay::ClientDisplay(DisplayOptions options)
    : options_(std::move(options)), report_(std::make_unique<WindowReport>()) {}

// Defined here because the header only declares GameWindow and WindowReport, and unique_ptr needs
// complete types to delete them.
ClientDisplay::~ClientDisplay() = default;

void ClientDisplay::attachInput(World& world) {
  if (inputAttached_) return;
  world.input().setMobile(options_.touch);
  addWindowInput(world, *window_, *report_);
  inputAttached_ = true;
}

void ClientDisplay::attachRenderer(World& world) {
  if (attached_) return;
  auto colours = MaterialColours::load(world.assets());
  // Unreadable colours only cause a warning, and an empty MaterialColours is used below.
  if (!colours) world.log().warn("renderer: {}; drawing in the default colours", colours.error());
  RendererSettings settings;
  settings.topCamera = options_.camera == "top";
  if (!settings.topCamera) settings.cameraPath = options_.camera;
  settings.paceFrames = realTime();
  if (options_.screenshot) {
    Screenshot shot{.file = *options_.screenshot, .afterSeconds = options_.after};
    if (options_.atScene) {
      shot.scenes = {*options_.atScene};
    } else {
      // Without --at-scene the arena scene of every game mode is listed.
      for (int mode = 0; mode < kModeCount; ++mode) shot.scenes.push_back(arenaSceneIndex(static_cast<GameMode>(mode)));
    }
    settings.screenshot = shot;
  }
  addWindowRenderer(world, *window_, colours ? std::move(colours.value()) : MaterialColours{}, std::move(settings),
                    *report_);
  attached_ = true;
}

bool ClientDisplay::done() const { return report_->closed || report_->screenshotDone; }

// A screenshot run ignores the command's own status: it returns 0 only if the picture was taken,
// its result was a success and OpenGL reported no errors, checked in that order.
int ClientDisplay::exitCode(int commandStatus, std::ostream& err) const {
  if (!options_.screenshot) return commandStatus;
  if (!report_->screenshotDone) {
    err << "skirmish: the run ended before the screenshot was due (" << options_.after
        << " s after the scene loaded)\n";
    return 1;
  }
  if (const Status& s = report_->screenshotResult; !s) {
    err << "skirmish: " << s.error() << "\n";
    return 1;
  }
  if (!report_->glErrors.empty()) {
    err << "skirmish: OpenGL reported " << report_->glErrors << "\n";
    return 1;
  }
  return 0;
}

int DisplaySession::run(const std::function<int(ClientDisplay*)>& command, std::ostream& err) {
  if (!options.shows()) return command(nullptr);
  // A failed opening leaves display_ empty, so a later run tries again.
  if (!display_) {
    auto opened = ClientDisplay::open(options);
    if (!opened) {
      err << "skirmish: cannot show the game: " << opened.error() << "\n";
      return 1;
    }
    display_ = std::move(opened.value());
  }
  return display_->exitCode(command(display_.get()), err);
}

void addDisplayOptions(CLI::App& app, DisplayOptions& o) {
  app.add_flag("--window", o.window, "run the command in a window on the real clock");
  app.add_flag("--touch", o.touch, "play with the on-screen controls, worked by the mouse");
  app.add_option("--screenshot", o.screenshot, "draw every frame on the virtual clock and write this PNG");
  app.add_option("--after", o.after, "seconds of game time after the scene loads for --screenshot")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--at-scene", o.atScene, "build index the --after time counts from (default: the first arena)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--camera", o.camera, "draw through this object's camera, or \"top\": a view from above the level");
  app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(64, 7680));
  app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(64, 4320));
}

bool displayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as no display.
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace skirmish
