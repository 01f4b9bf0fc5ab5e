#pragma once
// The arena's heads-up display for the local player: it feeds the local hero's movement
// from the joystick or the keys each frame, runs the scene's buttons (jump, fire, weapons,
// ultimate, view, settings, dances), shows the ping and the scoreboard pictures. The match
// writes its clock and countdown into `txtTime`, shows the go-home button, reads the music
// switch, and starts the results board at the end.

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
class CharacterMovement;
class HeroController;
class MatchRoster;

class Hud : public HudHooks {
 public:
  static Hud* instan(World& world) { return world.singleton<Hud>(); }
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // Starts the results: the board and the result text; 1 s later SetResult; 1 s after
  // that the support-ad button (ad modes 1 and 2) and the coin panel.
  void ShowResultEndGame();
  // Fills the board's rows and the team scores; the result text by mode.
  void SetBoardText();
  // Shows the board and paints the local team's result panel; mode 4 hides the
  // first-person camera.
  void SetResult();
  // The board's close button: hides the board while the match runs; after the end it stays.
  void _HideBoard();
  // The support button of the results: an interstitial.
  void WatchAdsDonate();
  // The local player's team: the local hero's (its task side in mode 4), else the
  // arena's `playerTeam` (side 0 in mode 4).
  Team localTeam() const;
  // "Victory", "Defeated" or "Match Draw" by `scores`, for the local team.
  std::string SetWinByScore() const;
  // What the results board reads for the local player.
  const std::string& resultText() const { return result_; }

  void setClockText(const std::string& text);

  // Hands the local player's hero to the HUD: its weapon icons on the weapon buttons (a
  // button without an icon hides), its movement to the look area and the movement feed;
  // the scope button shows for the Sniper.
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
  // The scene's buttons: "Jump", "ButtonFireDown", "ButtonFireUp", "CancelTPS", "_Roll",
  // "SwitchSecurityCam", "SwitchFSMode", "SwitchWepon0", "SwitchWepon1", "Scope",
  // "_OpenSetting", "_CancelSetting", "_SetGraphic", "SwichMusicState", "_OpenDancePanel".
  bool invokeMethod(std::string_view method) override;
  static constexpr float kScopeFieldOfView = 12.0f;

  // --- the local hero's buttons; each does nothing without a living local hero, but a
  // release of the fire button always ends the firing
  void Jump();
  void ButtonFireDown();
  void ButtonFireUp();
  // Back to first person.
  void CancelTPS();
  // The ultimate, only while the battle runs.
  void _Roll();
  // While the battle runs: a dead hero cycles the fixed cameras, a living one switches view.
  void SwitchSecurityCam();
  void SwitchFSMode();
  // While the battle runs.
  void SwitchWepon0();
  void SwitchWepon1();

  // --- settings (stored preferences are read clamped to the sliders' ranges)
  // Closes the panel when open; else opens it loaded from the stored settings.
  void _OpenSetting();
  void _CancelSetting();
  // Saves the sliders and the music switch, applies them, and closes the panel.
  void _SetGraphic();
  void SwichMusicState();
  void _OpenDancePanel();
  // The stored settings as the HUD uses them: "Music" 0 or 1 (anything else reads 1),
  // "GraphicSetting" and "DragSetting" within their sliders' ranges ("DragSetting" not
  // finite reads 0.25).
  int storedMusic() const;
  int storedGraphic() const;
  float storedDrag() const;
  static constexpr float kDefaultDrag = 0.25f;
  static constexpr const char* kGraphicKey = "GraphicSetting";
  static constexpr const char* kDragKey = "DragSetting";
  static constexpr const char* kMusicKey = "Music";

  // Gives a hero the first free scoreboard position of its team (0..4, 5..9) and shows
  // its avatar and class pictures there; -1 (and no picture) when the team's panel is full.
  void SetUIAllCharacter(Character& hero, const std::string& avatar, const std::string& heroClass);
  // Adds a button for a dance the player owns to the dance panel.
  void InstanDanceButton(const std::string& danceName, int idDance, const std::string& avtPath);
  static constexpr float kDanceButtonHeight = 115.0f;
  // The panel pieces of a scoreboard position, or null (also for -1).
  GameObject* hideAvatar(int indexInGui) const override;
  ui::Text* txtTimeLeft(int indexInGui) const override;

  GameObject* healthBar() const override { return m_UIhealth.get(); }
  ui::Text* killedText() const override { return txtKilled.get(); }
  ui::Text* respawnText() const override { return txtTimeRespawn.get(); }
  bool musicOff() const override { return offMusic; }
  bool scopeOpen() const override { return scoping; }

  Ref<ui::Text> txtTime;
  Ref<ui::Text> txtResult;
  Ref<GameObject> goHomeButton;
  Ref<GameObject> endGamePanel;
  // The board's rows by scoreboard position (0..4 team 0, 5..9 team 1).
  std::vector<Ref<ui::Text>> txtPlayerName;
  std::vector<Ref<ui::Text>> txtKills;
  std::vector<Ref<ui::Text>> txtDamage;
  std::vector<Ref<ui::Text>> txtDeaths;
  std::vector<Ref<ui::Image>> playerResult;  // the two teams' result panels
  std::vector<Vec4> plaerResultColor;        // and their highlight colours
  Ref<GameObject> wathcAdsDonate;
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
  Ref<ui::Image> ultimateIcon;                    // in the ultimate button's frame
  Ref<GameObject> ultimateButton;                 // the whole ultimate button area
  Ref<GameObject> hideUltimateButton;             // the cover over it during the cooldown
  Ref<ui::Text> txtTimeUltimate;                  // the cover's seconds
  Ref<GameObject> blockPanel;
  Ref<ui::Image> avt;                // the local hero's picture
  Ref<ui::Image> avtInEndGamePanel;  // the same on the results panel
  float rotateSpeed = kDefaultDrag;  // the look speed ("DragSetting"); 0 keeps the hero's own
  Ref<GameObject> sniperScopeBtn;    // the scope button
  Ref<GameObject> sniperScope;       // the scope overlay
  Ref<Camera> FPSCam;                // the first-person camera (on ArenaManager::camFPS)
  float fieldOfView = 60.0f;         // its field of view outside the scope
  bool scoping = false;              // the player has the scope open
  Ref<ui::Joystick> moveJoystick;
  Ref<ui::DragArea> roateCharacter;           // the look area
  Ref<GameObject> roateTPS;                   // the third-person view's drag area
  std::array<Ref<ui::Image>, 2> weaponIcons;  // on the two weapon buttons
  Ref<GameObject> settingPanel;
  Ref<ui::Slider> settingSlider;  // the quality level
  Ref<ui::Slider> dragSlider;     // the look speed
  Ref<ui::Text> musicStatus;
  std::vector<std::string> musicStatusTexts{"OFF", "ON"};
  int curr = 1;  // the music switch being edited: 1 on, 0 off
  Ref<GameObject> dancePanel;
  Ref<GameObject> danceButtons;                   // the list the dance buttons go into
  TemplateRef danceButtonPref;                    // the button made for each dance (a DanceButton)
  std::vector<Ref<ui::Image>> heroAvatasInMatch;  // by scoreboard position
  std::vector<Ref<ui::Image>> heroClasses;        // by scoreboard position
  Ref<ui::Text> txtPing;
  Ref<ui::Text> txtVersion;
  static constexpr float kPingSeconds = 2.0f;

 private:
  Routine ResultsSequence();
  // Row i of the board from the roster's hero at position i, blank without one.
  void fillBoardRow(const MatchRoster& roster, int i);
  // The board's result in an arena whose mode has no rules component: empty for by score.
  static std::string resultWithoutRules(GameMode mode);
  // The local hero while it lives, and its parts; null otherwise.
  Character* livingHero() const;
  CharacterMovement* heroMovement() const;
  HeroController* heroControl() const;
  bool battleRunning() const;
  void switchWeapon(int index);
  void showWeaponIcons(const HeroController* control);
  void showMusicText();
  void lookWithDrag(Vec2 delta);
  Routine ShowPing();
  void configureControls(ConfigReader& config);
  // Binds the look area to the local hero's look.
  void startControls();
  static void showPicture(const std::vector<Ref<ui::Image>>& images, int indexInGui, const std::string& sprite);
  bool sniperCanScope() const;
  void showScopeView(bool on);
  Routine UltimateCover(int seconds);
  RoutineHandle ultimateCover_;
  std::string result_;
};

}  // namespace skirmish
