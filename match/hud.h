#pragma once
// The arena's heads-up display for the local player. The match writes its clock and
// countdown into `txtTime`, shows the go-home button, reads the music switch, and starts
// the results board at the end.

#include <array>
#include <string>
#include <vector>

#include "common/types.h"
#include "heroes/match_hooks.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class Camera;
class Character;

class Hud : public HudHooks {
 public:
  static Hud* instan(World& world) { return world.singleton<Hud>(); }
  void configure(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;

  // Starts the results: the board and the result text.
  void ShowResultEndGame();
  // Fills the board and the team scores; the result text by mode.
  void SetBoardText();
  // "Victory", "Defeated" or "Match Draw" by `scores`, for the local team.
  std::string SetWinByScore() const;
  // What the results board reads for the local player.
  const std::string& resultText() const { return result_; }

  void setClockText(const std::string& text);

  // Hands the local player's hero to the HUD; the scope button shows for the Sniper.
  void SetCharacter(Character& hero);
  // The Sniper's scope (the scope button): opens it when the Sniper is alive in first
  // person (the first-person camera's field of view narrows to `kScopeFieldOfView` and
  // the overlay shows), or closes it while `scoping`.
  void Scope();
  // Opens and closes the scope view without touching `scoping` (around each shot);
  // ForceScope has Scope's conditions, ForceEndScope none.
  void ForceScope() override;
  void ForceEndScope() override;
  // Closes an open scope for good (the view left first person).
  void EndScope() override;
  // The cover over the third-person view's controls, shown while in third person.
  void ShowBlockPanel(bool on) override;
  // Covers the ultimate button for `seconds`, counting down once a second (a 5 s cover
  // reads 4, 3, 2, 1, 0); a new cover replaces a running one.
  void HideButtonUltimate(int seconds) override;
  bool invokeMethod(std::string_view method) override;
  static constexpr float kScopeFieldOfView = 12.0f;
  // Gives a hero the first free scoreboard position of its team (0..4, 5..9); -1 when
  // the team's panel is full.
  void SetUIAllCharacter(Character& hero, const std::string& avatar, const std::string& ultimateIcon);
  // Records a dance the player may start; the HUD issue turns them into buttons.
  void InstanDanceButton(const std::string& danceName, int idDance, const std::string& avtPath);
  // The panel pieces of a scoreboard position, or null (also for -1).
  GameObject* hideAvatar(int indexInGui) const override;
  ui::Text* txtTimeLeft(int indexInGui) const override;

  GameObject* healthBar() const override { return m_UIhealth.get(); }
  ui::Text* killedText() const override { return txtKilled.get(); }
  ui::Text* respawnText() const override { return txtTimeRespawn.get(); }
  bool musicOff() const override { return offMusic; }
  bool scopeOpen() const override { return scoping; }

  struct DanceEntry {
    std::string name;
    int idDance;
    std::string avtPath;
  };

  Ref<ui::Text> txtTime;
  Ref<ui::Text> txtResult;
  Ref<GameObject> goHomeButton;
  Ref<GameObject> endGamePanel;
  std::array<Ref<ui::Text>, 2> txtTeamScore;
  Ref<ui::Text> txtHint;
  std::array<int, 2> scores{0, 0};
  bool offMusic = false;
  Ref<Character> character;
  Ref<ui::Text> txtTimeRespawn;
  Ref<ui::Text> txtKilled;
  std::vector<Ref<GameObject>> hideAvatas;        // by scoreboard position
  std::vector<Ref<ui::Text>> txtTimeLeftPlayers;  // by scoreboard position
  Ref<GameObject> m_UIhealth;                     // the local player's health bar
  std::vector<DanceEntry> dances;
  Ref<ui::Image> ultimateIcon;         // in the ultimate button's frame
  Ref<GameObject> ultimateButton;      // the whole ultimate button area
  Ref<GameObject> hideUltimateButton;  // the cover over it during the cooldown
  Ref<ui::Text> txtTimeUltimate;       // the cover's seconds
  Ref<GameObject> blockPanel;
  Ref<ui::Image> avt;                // the local hero's picture
  Ref<ui::Image> avtInEndGamePanel;  // the same on the results panel
  float rotateSpeed = 0.0f;          // the camera drag speed setting; 0 keeps the hero's own
  Ref<GameObject> sniperScopeBtn;    // the scope button
  Ref<GameObject> sniperScope;       // the scope overlay
  Ref<Camera> FPSCam;                // the first-person camera (on ArenaManager::camFPS)
  float fieldOfView = 60.0f;         // its field of view outside the scope
  bool scoping = false;              // the player has the scope open

 private:
  int localTeam() const;
  // The board's result in an arena whose mode has no rules component: empty for by score.
  static std::string resultWithoutRules(GameMode mode);
  bool sniperCanScope() const;
  void showScopeView(bool on);
  Routine UltimateCover(int seconds);
  RoutineHandle ultimateCover_;
  std::string result_;
};

}  // namespace skirmish
