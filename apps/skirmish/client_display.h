#pragma once
// What the client shows: nothing (headless, the default), a window on the real clock
// (`--window`), or a screenshot of a frame drawn on the virtual clock (`--screenshot`).
// One display serves one world of a run: the first that asks (client 0 of a room).

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace CLI {
class App;
}

namespace skirmish {

class World;
class GameWindow;
struct WindowReport;

struct DisplayOptions {
  bool window = false;
  bool touch = false;
  std::optional<std::filesystem::path> screenshot;
  double after = 0.0;
  std::optional<int> atScene;  // default: the first arena
  std::string camera;          // an object path, or "top"
  int width = 1280;
  int height = 720;

  bool shows() const { return window || screenshot.has_value(); }
};

class ClientDisplay {
 public:
  // Opens the window; an error says why (no display, no OpenGL 3.3).
  static Result<std::unique_ptr<ClientDisplay>> open(const DisplayOptions& options);
  ~ClientDisplay();

  // A window played by hand runs on the real clock; a screenshot run (and a display opened
  // with neither flag, as tests do) on the virtual one.
  bool realTime() const { return options_.window && !options_.screenshot; }
  // Whether a world was given the display already.
  bool attached() const { return attached_; }
  // Before the platform systems: the window's events feed the world's input.
  void attachInput(World& world);
  // After them: the world is drawn every frame.
  void attachRenderer(World& world);
  // The player closed the window, or the screenshot was taken: the run may stop.
  bool done() const;
  // The exit status of a run with this display: a screenshot run succeeds when its file
  // was written (errors go to `err`); a window run keeps the command's status.
  int exitCode(int commandStatus, std::ostream& err) const;

 private:
  explicit ClientDisplay(DisplayOptions options);

  DisplayOptions options_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<WindowReport> report_;
  bool inputAttached_ = false;
  bool attached_ = false;
};

// The display a command line asks for, opened when a command first runs.
class DisplaySession {
 public:
  DisplayOptions options;

  // Runs `command` with the display (null when headless) and returns its exit status, or
  // 1 when the display cannot open (the reason goes to `err`).
  int run(const std::function<int(ClientDisplay*)>& command, std::ostream& err);

 private:
  std::unique_ptr<ClientDisplay> display_;
};

// The display flags of the root command (--window, --touch, --screenshot, --after,
// --at-scene, --camera, --size).
void addDisplayOptions(CLI::App& app, DisplayOptions& options);
// Whether a display can be opened here (an X or Wayland display is named).
bool displayPresent();

}  // namespace skirmish
