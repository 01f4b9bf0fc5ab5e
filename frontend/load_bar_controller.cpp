#include "frontend/load_bar_controller.h"

namespace skirmish {

void LoadBarController::awake() {
  image_ = gameObject().getComponent<ui::Image>();
  // range(a, b) of floats may return b itself; the start must stay below it.
  fill_ = world().random().range(0.0f, kStartMax) * 0.999f;
  if (ui::Image* image = image_.get()) image->setFillAmount(fill_);
}

void LoadBarController::update() {
  fill_ += world().time().deltaTime / static_cast<float>(world().random().range(1, 5));
  if (ui::Image* image = image_.get()) image->setFillAmount(fill_);
  if (fill_ <= kFull) return;
  Transform* parent = transform().parent();
  (parent != nullptr ? parent->gameObject() : gameObject()).setActive(false);
}

}  // namespace skirmish
