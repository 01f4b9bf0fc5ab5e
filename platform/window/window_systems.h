#pragma once
// The world systems of a window: one feeds the window's events into the world's input at
// the start of each frame (add it before the platform systems, so widgets see this
// frame's pointer), the other draws the frame at its render step:
//
//   auto& input = addWindowInput(world, window);      // before addPlatformSystems
//   addPlatformSystems(world);
//   auto& renderer = addWindowRenderer(world, window, colours, settings);
//
// Drawing: the 3D pass through the active camera (or the one the settings name, or a
// view from above the level), then the widgets, then a screenshot if one is due.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/engine/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/materials.h"
#include "platform/window/game_window.h"
#include "platform/window/shape_renderer.h"
#include "platform/window/widget_painter.h"

namespace skirmish {

// What the window's systems saw, kept by their owner beyond the world's life.
struct WindowReport {
  bool closed = false;          // the player closed the window
  bool screenshotDone = false;  // written, or failed: see screenshotResult
  Status screenshotResult = Status::success();
  std::string glErrors;  // GL errors seen while drawing, by name ("" when none)
  std::int64_t framesDrawn = 0;
};

class WindowInput final : public WorldSystem {
 public:
  WindowInput(World& world, GameWindow& window, WindowReport& report)
      : world_(&world), window_(&window), report_(&report) {}

  // Pumps the window's events into the input; on a desktop (not `InputState::isMobile`)
  // the mouse looks while it is captured: a click on no widget captures it, Escape lets go.
  void deliver() override;

 private:
  void updateCapture();

  World* world_;
  GameWindow* window_;
  WindowReport* report_;
};

struct Screenshot {
  std::filesystem::path file;
  double afterSeconds = 0.0;  // of game time after the scene loads
  std::vector<int> scenes;    // the build indices whose first load counts; empty: any
};

struct RendererSettings {
  // An object path: draw through its camera (or its pose, when it has none). Empty: the
  // active camera.
  std::string cameraPath;
  // Draw from above the level (see topView).
  bool topCamera = false;
  std::optional<Screenshot> screenshot;
  // Sleep so frames come at most at the world's target rate (a window on the real clock).
  bool paceFrames = false;
};

class WindowRenderer final : public WorldSystem {
 public:
  WindowRenderer(World& world, GameWindow& window, MaterialColours colours, RendererSettings settings,
                 WindowReport& report);

  void render() override;
  void sceneLoaded(int buildIndex) override;

  // What the last frame drew.
  const DrawList& drawList() const { return list_; }

 private:
  std::optional<View> chooseView(float aspect);
  void takeScreenshotIfDue();
  void pace();

  World* world_;
  GameWindow* window_;
  MaterialColours colours_;
  RendererSettings settings_;
  ShapeRenderer shapes_;
  WidgetPainter widgets_;
  DrawList list_;
  WindowReport* report_;
  std::vector<unsigned char> pixels_;
  std::optional<double> sceneLoadedAt_;
  std::optional<View> topView_;  // the level stands still: fitted once per scene and shape
  float topAspect_ = 0.0f;
  bool warnedNoCamera_ = false;
  std::chrono::steady_clock::time_point nextFrame_{};
};

// The window and the report must outlive the world.
WindowInput& addWindowInput(World& world, GameWindow& window, WindowReport& report);
WindowRenderer& addWindowRenderer(World& world, GameWindow& window, MaterialColours colours, RendererSettings settings,
                                  WindowReport& report);

}  // namespace skirmish
