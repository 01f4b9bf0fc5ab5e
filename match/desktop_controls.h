#pragma once
// "DesktopControls": the local player's hero on a keyboard and mouse (when the input is not
// a touch device): W A S D walk, Space jumps, the mouse looks (while the window holds it),
// the left button fires, 1 and 2 take a weapon, Q starts the ultimate, Escape opens the
// quit dialog (or closes it), and Tab shows the board while held during the match.
// It walks the hero once a frame, as the only driver of its movement: on a touch device
// the on-screen controls drive the hero instead, and headless (no keyboard) nothing does.
//
// Settings: {"type": "DesktopControls", "lookSpeed": 1.0} (drag pixels per mouse pixel).

#include "platform/engine.h"

namespace skirmish {

class ArenaManager;
class Character;
class Hud;

class DesktopControls : public Component {
 public:
  void configure(ConfigReader& config) override;
  void update() override;

  float lookSpeed = 1.0f;

 private:
  void driveHero(const InputState& input, Hud& hud, Character* hero);
  void quitDialog(const InputState& input, ArenaManager& arena);
  void board(const InputState& input, ArenaManager& arena);

  bool boardShown_ = false;
};

}  // namespace skirmish
