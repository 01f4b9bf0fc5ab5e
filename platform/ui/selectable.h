#pragma once
// The base of widgets a player works: the interactable flag, and the pointer calls the UI
// system routes to the topmost usable widget under the pointer (screen pixels, see
// rect_transform.h). A widget without a RectTransform takes no pointer input but can still
// be worked from code (`click`, `setValue`, ...).

#include "common/math.h"
#include "platform/engine/component.h"

namespace skirmish::ui {

class Selectable : public Component {
 public:
  // Reads "interactable" (default true) and "enabled".
  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // Shown (object active), enabled and interactable: what a player can use.
  bool usable() const { return interactable_ && isActiveAndEnabled(); }
  // Whether a screen point is inside the object's RectTransform (false without one).
  bool hit(Vec2 point) const;

  // Pointer input from the UI system. Down and drag come only while usable; up always
  // follows a down (also after the widget became unusable), so no press stays stuck.
  virtual void pointerDown(Vec2 position) { (void)position; }
  virtual void pointerDrag(Vec2 position, Vec2 delta) { (void)position, (void)delta; }
  virtual void pointerUp(Vec2 position) { (void)position; }

 private:
  bool interactable_ = true;
};

}  // namespace skirmish::ui
