#pragma once
// The arena's heads-up display for the local player. The match writes its clock and
// countdown into `txtTime`, shows the go-home button, reads the music switch, and starts
// the results board at the end.

#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class Character;

class GUIController : public Component {
 public:
  static GUIController* instan(World& world) { return world.singleton<GUIController>(); }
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

  Ref<ui::Text> txtTime;
  Ref<ui::Text> txtResult;
  Ref<GameObject> goHomeButton;
  Ref<GameObject> endGamePanel;
  std::array<Ref<ui::Text>, 2> txtTeamScore;
  Ref<ui::Text> txtHint;
  std::array<int, 2> scores{0, 0};
  bool offMusic = false;
  Ref<Character> character;

 private:
  int localTeam() const;
  std::string result_;
};

}  // namespace skirmish
