/*
 * Keeps a number inside a range and reports changes to listeners. Pointer input, setRange and code
 * calls all meet in setValue, which passes the number through fit before comparing and notifying.
 */
#include "platform/ui/slider.h"

#include <cmath>
#include <utility>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace skirmish::ui {

void Slider::configure(ConfigReader& config) {
  Selectable::configure(config);
  config.get("minValue", min_);
  config.get("maxValue", max_);
  config.get("wholeNumbers", wholeNumbers_);
  if (min_ > max_) config.fail("minValue", "is above maxValue");
  // Read after the range and whole-number settings because fit depends on them; assigned directly,
  // so loading notifies nobody.
  float v = value_;
  config.get("value", v);
  value_ = fit(v);
}

float Slider::fit(float value) const {
  // NaN never equals itself, so storing it would make each later setValue look like a change.
  if (std::isnan(value)) return min_;
  const float clamped = clampf(value, min_, max_);
  return wholeNumbers_ ? std::round(clamped) : clamped;
}

void Slider::setValue(float value) {
  const float fitted = fit(value);
  // Comparing the fitted value means pushing past an end the slider already rests on stays silent.
  if (fitted == value_) return;
  value_ = fitted;
  onValueChanged.invoke(value_);
}

void Slider::setRange(float minValue, float maxValue) {
  if (minValue > maxValue) std::swap(minValue, maxValue);
  min_ = minValue;
  max_ = maxValue;
  setValue(value_);
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::setFromPointer(Vec2 position) {
  const RectTransform* rect = gameObject().getComponent<RectTransform>();
  if (rect == nullptr || rect->screenSize().x <= 0.0f) return;
  const float t = clampf((position.x - rect->screenMin().x) / rect->screenSize().x, 0.0f, 1.0f);
  // On a range of 0 to 10 and a width of 200, a pointer 50 from the left gives t = 0.25 and 2.5,
  // or 3 with whole numbers.
  setValue(min_ + t * (max_ - min_));
}

void Slider::pointerDown(Vec2 position) { setFromPointer(position); }

void Slider::pointerDrag(Vec2 position, Vec2 delta) {
  (void)delta;
  setFromPointer(position);
}

}  // namespace skirmish::ui
