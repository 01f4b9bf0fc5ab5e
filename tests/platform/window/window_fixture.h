#pragma once
// A real window for tests (under Xvfb in CI): opened once per test, with scripted SDL
// events and PNG frames read back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/game_window.h"

namespace skirmish::test {

inline std::unique_ptr<GameWindow> openTestWindow(int width, int height) {
  auto window = GameWindow::open({.title = "test", .width = width, .height = height, .vsync = false});
  EXPECT_TRUE(window.ok()) << window.error();
  return window.ok() ? std::move(window.value()) : nullptr;
}

inline void pushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

inline void pushMotion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
}

inline void pushButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// An RGBA image read from a PNG file.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  Vec4 at(int x, int y) const {
    const unsigned char* p =
        &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
};
Picture readPng(const std::filesystem::path& file);

}  // namespace skirmish::test
