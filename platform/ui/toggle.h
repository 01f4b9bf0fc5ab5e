#pragma once
// "Toggle": an on/off switch. Settings: {"type": "Toggle", "isOn": false, "interactable": true}.

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class Toggle final : public Selectable {
 public:
  void configure(ConfigReader& config) override;

  // Runs with the new state whenever it changes (from a player or from code).
  Event<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }
  // A player's press: flips the state when usable; false otherwise.
  bool click();

  void pointerDown(Vec2 position) override;
  void pointerUp(Vec2 position) override;

 private:
  bool isOn_ = false;
  bool pressed_ = false;
};

}  // namespace skirmish::ui
