/*
 * Feeds a window's events into a world and draws that world back into the window. On input, the UI
 * learns the screen size, events are pumped, and the mouse capture is then decided from them. On
 * render, a view is chosen, the world is collected and drawn, widgets go on top, and a screenshot
 * may be saved before the swap. Both systems write to a WindowReport they do not own.
 */
#include "platform/window/window_systems.h"

#include <algorithm>
#include <thread>

#include "platform/render/active_camera.h"
#include "platform/render/camera.h"
#include "platform/render/view.h"
#include "platform/ui/ui_system.h"
#include "platform/window/png_file.h"
#include "platform/window/screen_layout.h"

namespace skirmish {

void WindowInput::deliver() {
  InputState& input = world_->input();
  if (ui::UiSystem* ui = world_->system<ui::UiSystem>()) ui->setScreenSize(screenLayout(window_->size()).units());
  if (!window_->pumpEvents(input)) report_->closed = true;
  updateCapture();
}

void WindowInput::updateCapture() {
  InputState& input = world_->input();
  if (input.isMobile()) return window_->setMouseLook(false);
  // While captured, only Escape matters, so a press in the same frame as Escape does not capture
  // the mouse again.
  if (window_->mouseLook()) {
    if (input.keyDown("Escape")) window_->setMouseLook(false);
    return;
  }
  const ui::UiSystem* ui = world_->system<ui::UiSystem>();
  for (const PointerEvent& e : input.pointerEvents()) {
    // Without a UI system nothing can cover the pointer, so any press captures.
    if (e.phase == PointerPhase::Down && (ui == nullptr || ui->topmostAt(e.position) == nullptr)) {
      window_->setMouseLook(true);
      return;
    }
  }
}

WindowRenderer::WindowRenderer(World& world, GameWindow& window, MaterialColours colours, RendererSettings settings,
                               WindowReport& report)
    : world_(&world),
      window_(&window),
      colours_(std::move(colours)),
      settings_(std::move(settings)),
      shapes_(world.time().qualityLevel),
      report_(&report) {}

void WindowRenderer::sceneLoaded(int buildIndex) {
  topView_.reset();
  // The clock starts at the first matching load only: with scenes {2} and loads 0, 2, 2, it counts
  // from the second load.
  if (!settings_.screenshot || sceneLoadedAt_) return;
  const std::vector<int>& scenes = settings_.screenshot->scenes;
  if (scenes.empty() || std::find(scenes.begin(), scenes.end(), buildIndex) != scenes.end()) {
    sceneLoadedAt_ = world_->time().unscaledTime;
  }
}

std::optional<View> WindowRenderer::chooseView(float aspect) {
  if (settings_.topCamera) {
    // The view is fitted again when the window changes shape, not when it is resized at the same
    // aspect.
    if (!topView_ || topAspect_ != aspect) topView_ = topView(*world_, colours_.colliderLayers(), aspect);
    topAspect_ = aspect;
    return topView_;
  }
  if (!settings_.cameraPath.empty()) {
    // A path that finds no object falls through to the active camera.
    if (GameObject* o = world_->find(settings_.cameraPath, true)) {
      if (const Camera* c = o->getComponent<Camera>()) return cameraView(*c, aspect);
      const Camera defaults;
      return viewFrom(o->transform(), defaults.fieldOfView(), defaults.nearClip(), defaults.farClip(), aspect);
    }
  }
  if (const Camera* c = activeCamera(*world_)) return cameraView(*c, aspect);
  return std::nullopt;
}

void WindowRenderer::render() {
  const Vec2 size = window_->size();
  // A window without area skips the whole frame: a zero height would spoil the aspect below.
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const std::optional<View> view = chooseView(size.x / size.y);
  if (view) {
    collectWorld(*world_, colours_, list_);
    shapes_.draw(list_, *view, colours_.background(), size, world_->time().qualityLevel);
  } else {
    if (!warnedNoCamera_) world_->log().info("renderer: no camera is enabled; drawing the background only");
    warnedNoCamera_ = true;
    list_.clear();
    shapes_.clear(colours_.background(), size);
  }
  window_->beginOverlay();
  widgets_.paint(*world_, screenLayout(size), view ? &*view : nullptr, colours_.colliderLayers());
  window_->drawOverlay();
  // Errors are taken every frame, but the report keeps only the first non-empty set.
  if (std::string errors = window_->takeGlErrors(); !errors.empty() && report_->glErrors.empty()) {
    report_->glErrors = errors;
  }
  // Comes after the overlay, so widgets are in the picture, and before the swap, which leaves the
  // back buffer undefined.
  takeScreenshotIfDue();
  window_->swap();
  ++report_->framesDrawn;
  if (settings_.paceFrames) pace();
}

void WindowRenderer::takeScreenshotIfDue() {
  if (!settings_.screenshot || report_->screenshotDone || !sceneLoadedAt_) return;
  // The 1e-9 absorbs rounding in the clock: an elapsed 0.4999999999 s still meets a delay of 0.5.
  if (world_->time().unscaledTime - *sceneLoadedAt_ + 1e-9 < settings_.screenshot->afterSeconds) return;
  window_->readPixels(pixels_);
  report_->screenshotResult = writePng(settings_.screenshot->file, window_->width(), window_->height(), pixels_);
  report_->screenshotDone = true;
}

void WindowRenderer::pace() {
  const auto now = std::chrono::steady_clock::now();
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / world_->time().targetFrameRate));
  // A late frame moves the schedule to now instead of hurrying the later ones: with 20 ms frames
  // and the last due at 100, now = 150 gives max(120, 150) = 150, so no sleep, and the next is due
  // at 170.
  nextFrame_ = std::max(nextFrame_ + frame, now);
  std::this_thread::sleep_until(nextFrame_);
}

WindowInput& addWindowInput(World& world, GameWindow& window, WindowReport& report) {
  if (WindowInput* existing = world.system<WindowInput>()) return *existing;
  return world.addSystem(std::make_unique<WindowInput>(world, window, report));
}

WindowRenderer& addWindowRenderer(World& world, GameWindow& window, MaterialColours colours, RendererSettings settings,
                                  WindowReport& report) {
  if (WindowRenderer* existing = world.system<WindowRenderer>()) return *existing;
  return world.addSystem(
      std::make_unique<WindowRenderer>(world, window, std::move(colours), std::move(settings), report));
}

}  // namespace skirmish
