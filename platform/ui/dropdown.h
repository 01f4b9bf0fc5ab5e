#pragma once
// "Dropdown": one choice out of a list of option texts. Settings: {"type": "Dropdown",
// "options": ["Low", "Medium", "High"], "value": 0, "interactable": true}.

#include <string>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class Dropdown final : public Selectable {
 public:
  // A value outside the options is a load error.
  void configure(ConfigReader& config) override;

  // Runs with the new index whenever it changes (from a player or from code).
  Event<int> onValueChanged;
  const std::vector<std::string>& options() const { return options_; }
  // The value is kept when still in range, else moved to the last option (0 when empty).
  void setOptions(std::vector<std::string> options);
  // Index into options; 0 with no options.
  int value() const { return value_; }
  // Clamped into the options; notifies only on a change.
  void setValue(int index);
  void setValueWithoutNotify(int index) { value_ = fit(index); }
  // The shown option's text; "" with no options.
  const std::string& selectedText() const;
  // A player's choice: ignored (false) unless usable and the index is an option.
  bool select(int index);

 private:
  int fit(int index) const;

  std::vector<std::string> options_;
  int value_ = 0;
};

}  // namespace skirmish::ui
