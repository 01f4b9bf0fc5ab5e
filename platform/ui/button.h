#pragma once
// "Button": runs its click listeners when pressed and released over it, or when clicked
// from code. Settings: {"type": "Button", "interactable": true,
// "onClickTarget": "Canvas/HomeManager", "onClick": ["OpenShop"]}: on each click every
// enabled component of the target object (default: the button's own) gets
// `invokeMethod(name)` for each name, after the C++ listeners.

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace skirmish::ui {

class Button final : public Selectable {
 public:
  void configure(ConfigReader& config) override;

  // C++ listeners; they run before the scene's methods.
  Event<> onClick;
  // Clicks when usable; false (and nothing runs) when hidden, disabled or not interactable.
  bool click();
  const std::vector<std::string>& clickMethods() const { return methods_; }

  void pointerDown(Vec2 position) override;
  void pointerUp(Vec2 position) override;

 private:
  void invokeSceneMethods();

  Ref<GameObject> target_;
  std::vector<std::string> methods_;
  bool pressed_ = false;
};

}  // namespace skirmish::ui
