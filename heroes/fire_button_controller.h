#pragma once
// The HUD's fire button, which doubles as an aiming drag area: pressing fires, dragging
// moves the button with the finger and turns the local player's view, releasing stops
// firing and puts the button back.

#include <array>
#include <cstdint>

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class Character;

class FireButtonController : public Component {
 public:
  void start() override;
  // Destroyed under a finger (the world or the HUD going), it lets the fire go first.
  void onDestroy() override;

  void PointerDown();
  void Drag(Vec2 delta);
  void PointerUp();

 private:
  Character* localHero() const;

  Vec3 home_{0.0f};
  Ref<ui::DragArea> area_;
  std::array<std::uint64_t, 3> listeners_{};  // down, drag, up
};

}  // namespace skirmish
