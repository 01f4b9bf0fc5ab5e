/*
 * Opens an SDL window with an OpenGL context and an ImGui overlay, turns SDL's events into game
 * input, and shows or reads back frames. A frame runs pumpEvents, the 3D drawing, beginOverlay,
 * the widget painting, drawOverlay and then swap. pumpEvents passes an event to ImGui and to feed,
 * which routes the mouse by mouseLook_: either as buttons and relative motion, or as a pointer in
 * widget units. The members filled in by open tell the destructor what there is to take down.
 */
#include "platform/window/game_window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/input.h"
#include "platform/window/screen_layout.h"

namespace skirmish {

namespace {

constexpr int kMultisampleQuality = 3;

const char* glErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "GL error";
  }
}

// The message is copied into the result before the caller's half-made window is destroyed, as the
// SDL calls made there could change SDL's error text.
Result<std::unique_ptr<GameWindow>> sdlFailure(const char* what) {
  return Result<std::unique_ptr<GameWindow>>::failure(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

Result<std::unique_ptr<GameWindow>> GameWindow::open(const WindowSettings& settings) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return sdlFailure("no display");
  // From here on an early return runs the destructor, which therefore tests the window and the
  // context for null. A failed SDL_Init returns before there is anything to destroy.
  std::unique_ptr<GameWindow> w(new GameWindow());
  // SDL reads these attributes while creating the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const bool multisample = settings.quality >= kMultisampleQuality;
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (w->window_ == nullptr) return sdlFailure("no window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (w->context_ == nullptr) return sdlFailure("no OpenGL 3.3 core context");
  SDL_GL_MakeCurrent(w->window_, w->context_);
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's files
  w->imgui_ = ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_) && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!w->imgui_) return Result<std::unique_ptr<GameWindow>>::failure("the overlay could not start on OpenGL 3.3");
  return w;
}

GameWindow::~GameWindow() {
  // Order matters: the OpenGL backend deletes its GL objects while the context still exists, both
  // backends go before the ImGui context they belong to, and the GL context goes before its
  // window.
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

Vec2 GameWindow::size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }

int GameWindow::width() const {
  int w = 0;
  SDL_GL_GetDrawableSize(window_, &w, nullptr);
  return w;
}

int GameWindow::height() const {
  int h = 0;
  SDL_GL_GetDrawableSize(window_, nullptr, &h);
  return h;
}

bool GameWindow::pumpEvents(InputState& input) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    // A close request does not end the loop, so the rest of the queue still reaches the input.
    if (event.type == SDL_QUIT) open = false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    feed(event, input);
  }
  // Worked out once the queue is drained, from the keys held at that point. D together with Right
  // still gives 1, while D together with A gives 1 - 1 = 0.
  const auto held = [&](const char* a, const char* b) { return input.key(a) || input.key(b) ? 1.0f : 0.0f; };
  input.setAxis("Horizontal", held("D", "Right") - held("A", "Left"));
  input.setAxis("Vertical", held("W", "Up") - held("S", "Down"));
  return open;
}

void GameWindow::feed(const SDL_Event& event, InputState& input) {
  // In a 1280x720 window a unit is 2/3 of a pixel, so the pointer at pixel (640, 180) becomes
  // (640, 720 - 180) / (2/3) = (960, 810) units.
  const ScreenLayout layout = screenLayout(size());
  const auto toUnits = [&](int x, int y) { return layout.toUnits(Vec2(static_cast<float>(x), static_cast<float>(y))); };
  switch (event.type) {
    case SDL_KEYDOWN:
      // The system's auto-repeat is dropped, so a key held down counts as one press. The names are
      // SDL's, the same ones the axes in pumpEvents ask for.
      if (event.key.repeat == 0) input.pressKey(SDL_GetKeyName(event.key.keysym.sym));
      break;
    case SDL_KEYUP:
      input.releaseKey(SDL_GetKeyName(event.key.keysym.sym));
      break;
    case SDL_TEXTINPUT:
      input.addTyped(event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const char* key = event.button.button == SDL_BUTTON_LEFT    ? "Mouse0"
                        : event.button.button == SDL_BUTTON_RIGHT ? "Mouse1"
                                                                  : nullptr;
      // Under mouse look the left and right buttons act as keys and have no position. Otherwise
      // the left button moves the pointer's state and other buttons are ignored.
      if (mouseLook_) {
        if (key != nullptr) down ? input.pressKey(key) : input.releaseKey(key);
      } else if (event.button.button == SDL_BUTTON_LEFT) {
        const Vec2 at = toUnits(event.button.x, event.button.y);
        down ? input.pointerDown(at) : input.pointerUp(at);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (mouseLook_) {
        // Passed on as SDL counts it, in pixels with y growing downwards, unlike the pointer's
        // units, which grow upwards.
        input.addLook(Vec2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)));
      } else {
        input.pointerMove(toUnits(event.motion.x, event.motion.y));
      }
      break;
    default:
      break;
  }
}

void GameWindow::setMouseLook(bool on) {
  if (on == mouseLook_) return;
  mouseLook_ = on;
  // Without relative mode (some X servers) motion still reports its relative part.
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void GameWindow::beginOverlay() {
  // The backends go first: they supply the display size, time and mouse state that ImGui::NewFrame
  // reads.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void GameWindow::drawOverlay() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void GameWindow::swap() { SDL_GL_SwapWindow(window_); }

void GameWindow::readPixels(std::vector<unsigned char>& rgba) const {
  const int w = width();
  const int h = height();
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows start at the bottom.
  for (int y = 0; y < h / 2; ++y) {
    // Swaps row y with its mirror through the spare row. With h = 5, rows 0 and 4 and rows 1 and 3
    // trade places, and row 2 stays.
    unsigned char* a = rgba.data() + static_cast<std::size_t>(y) * row.size();
    unsigned char* b = rgba.data() + static_cast<std::size_t>(h - 1 - y) * row.size();
    std::copy(a, a + row.size(), row.data());
    std::copy(b, b + row.size(), a);
    std::copy(row.data(), row.data() + row.size(), b);
  }
}

std::string GameWindow::takeGlErrors() const {
  std::string errors;
  // glGetError hands out one recorded error and clears it, so it is asked until nothing is left.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (!errors.empty()) errors += ", ";
    errors += glErrorName(e);
  }
  return errors;
}

}  // namespace skirmish
