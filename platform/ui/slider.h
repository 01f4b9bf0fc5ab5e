#pragma once
// "Slider": a value between a minimum and a maximum, dragged along its width.
// Settings: {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5, "wholeNumbers": false}.

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class Slider final : public Selectable {
 public:
  // A minimum above the maximum is a load error.
  void configure(ConfigReader& config) override;

  // Runs with the new value whenever it changes (from a player or from code).
  Event<float> onValueChanged;
  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers); notifies only on a change.
  void setValue(float value);
  void setValueWithoutNotify(float value) { value_ = fit(value); }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Swapped if given the wrong way round; the value is fitted into the new range.
  void setRange(float minValue, float maxValue);
  // 0..1 along the range (0 when the range is empty).
  float normalizedValue() const;

  // A press or drag sets the value from the pointer's x across the rectangle.
  void pointerDown(Vec2 position) override;
  void pointerDrag(Vec2 position, Vec2 delta) override;

 private:
  float fit(float value) const;
  void setFromPointer(Vec2 position);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool wholeNumbers_ = false;
};

}  // namespace skirmish::ui
