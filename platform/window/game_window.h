#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context and Dear ImGui on it. One per
// process (SDL's video state is global); made and used on the main thread.
//
//   auto window = GameWindow::open({.width = 1280, .height = 720});
//   if (!window) ... window.error() names what failed (no display, no GL 3.3)
//   while (window->pumpEvents(world.input())) { ... draw ...; window->swap(); }

#include <memory>
#include <string>
#include <vector>

#include "common/math.h"
#include "common/result.h"

struct SDL_Window;
union SDL_Event;

namespace skirmish {

class InputState;

struct WindowSettings {
  std::string title = "Skirmish";
  int width = 1280;
  int height = 720;
  // The "GraphicSetting" level (0 low .. 3 high): 3 and above draw with 4x multisampling.
  int quality = 2;
  // Waits for the display's refresh between frames (off for screenshots and benchmarks).
  bool vsync = true;
};

class GameWindow {
 public:
  static Result<std::unique_ptr<GameWindow>> open(const WindowSettings& settings);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The drawable size in pixels.
  Vec2 size() const;
  int width() const;
  int height() const;

  // Feeds SDL's queued events into `input` (keys, mouse, text) and ImGui, the pointer in
  // widget units (screen_layout.h). False once the window was asked to close.
  bool pumpEvents(InputState& input);
  // Starts an ImGui frame (after the 3D pass, before widgets are painted).
  void beginOverlay();
  // Draws what was painted into ImGui's lists over the 3D pass.
  void drawOverlay();
  // Shows the frame.
  void swap();
  // The frame drawn so far, RGBA rows from the top; call before `swap`.
  void readPixels(std::vector<unsigned char>& rgba) const;
  // GL errors since the last call ("" when none), each by its name.
  std::string takeGlErrors() const;

  // Hands the mouse to mouse look (hidden, relative motion) or back to the pointer.
  void setMouseLook(bool on);
  bool mouseLook() const { return mouseLook_; }

 private:
  GameWindow() = default;
  void feed(const SDL_Event& event, InputState& input);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool mouseLook_ = false;
  bool imgui_ = false;
};

}  // namespace skirmish
