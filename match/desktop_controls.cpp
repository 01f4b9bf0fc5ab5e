#include "match/desktop_controls.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/hud.h"

namespace skirmish {

void DesktopControls::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("lookSpeed", lookSpeed);
  if (!(lookSpeed > 0.0f)) config.fail("lookSpeed", "must be above 0");
}

void DesktopControls::update() {
  const InputState& input = world().input();
  ArenaManager* arena = ArenaManager::instan(world());
  if (input.isMobile() || arena == nullptr) return;
  quitDialog(input, *arena);
  board(input, *arena);
  Hud* hud = arena->gUIController.get();
  if (hud != nullptr && !arena->endGame) driveHero(input, *hud, arena->playerCharacter.get());
}

// Walking and jumping come from the HUD's own feed; these are the keys the on-screen
// buttons stand for, and the mouse for the look area.
void DesktopControls::driveHero(const InputState& input, Hud& hud, Character* hero) {
  const Vec2 look = input.look();
  if (hero != nullptr && look != Vec2(0.0f)) {
    // Mouse motion is down-positive; a drag up looks up.
    if (auto* movement = hero->gameObject().getComponent<CharacterMovement>()) {
      movement->Look(Vec2(look.x, -look.y) * lookSpeed);
    }
  }
  if (input.keyDown("Mouse0")) hud.ButtonFireDown();
  if (input.keyUp("Mouse0")) hud.ButtonFireUp();
  if (input.keyDown("1")) hud.SwitchWepon0();
  if (input.keyDown("2")) hud.SwitchWepon1();
  if (input.keyDown("Q")) hud._Roll();
}

void DesktopControls::quitDialog(const InputState& input, ArenaManager& arena) {
  if (!input.keyDown("Escape")) return;
  const GameObject* dialog = arena.confirmQuitGamePanel.get();
  if (dialog != nullptr && dialog->activeSelf()) {
    arena.CancelQuitGame();
  } else {
    arena.QuitGame();
  }
}

// The results panel doubles as the board mid-match; at the match end it stays.
void DesktopControls::board(const InputState& input, ArenaManager& arena) {
  Hud* gui = arena.gUIController.get();
  GameObject* panel = gui != nullptr ? gui->endGamePanel.get() : nullptr;
  if (panel == nullptr || arena.endGame) {
    boardShown_ = false;
    return;
  }
  const bool held = input.key("Tab");
  if (held == boardShown_) return;
  boardShown_ = held;
  if (held) gui->SetBoardText();
  panel->setActive(held);
}

}  // namespace skirmish
