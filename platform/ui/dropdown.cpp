/*
 * Keeps a selected index that fit() holds within the options, 0 when there are none. A player's
 * select() rejects a bad index, while setValue() from code clamps it.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/engine/assets.h"

namespace skirmish::ui {

void Dropdown::configure(ConfigReader& config) {
  Selectable::configure(config);
  // Options come before the value because fit() measures against them: with three options, 5 is
  // reported and stored as 2.
  config.get("options", options_);
  int v = value_;
  config.get("value", v);
  if (v != fit(v)) config.fail("value", "is not an index of the options");
  value_ = fit(v);
}

int Dropdown::fit(int index) const {
  if (options_.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::setOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  // Fits the old index to the new list: going from five options to three moves 4 to 2 and
  // notifies.
  setValue(value_);
}

void Dropdown::setValue(int index) {
  const int fitted = fit(index);
  if (fitted == value_) return;
  value_ = fitted;
  onValueChanged.invoke(value_);
}

const std::string& Dropdown::selectedText() const {
  static const std::string none;
  return options_.empty() ? none : options_[static_cast<std::size_t>(value_)];
}

bool Dropdown::select(int index) {
  if (!usable() || index < 0 || index >= static_cast<int>(options_.size())) return false;
  setValue(index);
  return true;
}

}  // namespace skirmish::ui
