#pragma once
// The HUD's fire button, which doubles as an aiming drag area: pressing fires, dragging
// moves the button with the finger and turns the local player's view, releasing stops
// firing and puts the button back.

#include "platform/engine.h"

namespace skirmish {

class Character;

class FireButtonController : public Component {
 public:
  void start() override;

  void PointerDown();
  void Drag(Vec2 delta);
  void PointerUp();

 private:
  Character* localHero() const;

  Vec3 home_{0.0f};
};

}  // namespace skirmish
