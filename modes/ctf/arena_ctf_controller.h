#pragma once
// The capture-the-flag match (mode 1): two briefcases, the captures per team, the state
// icons and the compass on the HUD. The first team to `playTo` captures wins at once, on
// every client as its own copy of the capture arrives; otherwise the match runs to time
// and `GetTeamWin` (captures, then the scores) decides.
//
// The master client referees: it counts a capture (at most one in 10 s, for both teams
// together) and tells the others ("RPC_OnAValiDone"), and sends the briefcases' states
// ("RPC_SetValiState"), on the arena's message view. Both are accepted only from it.

#include <array>
#include <string>
#include <vector>

#include "match/mode_hooks.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class Briefcase;
class HomeZone;
class NetworkView;

class ArenaCTFController : public ModeHooks {
 public:
  static ArenaCTFController* instan(World& world) { return world.singleton<ArenaCTFController>(); }
  static constexpr float kCaptureWindow = 10.0f;

  void configure(ConfigReader& config) override;
  void checkConfigured(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;
  void update() override;

  // The icon of `team`'s briefcase; the master also tells the others.
  void SetValiState(int team, int state);
  // The icon alone (a state every client reaches by itself, or the master's word).
  void ShowValiState(int team, int state);
  // A capture for `_team` (the master counts at most one per window and tells the others).
  void OnCaptureDone(int _team);
  // `teamWin` once set; else the team with more captures, or -1 on equal counts.
  int GetTeamWin() const;
  void SetCharacter(Transform& charac);

  void localHeroSpawned(Character& hero) override;
  std::string boardResult(Team localTeam) const override;
  Decision decision() const override;
  // Carrying, his home to score; else the enemy briefcase unless his side carries it;
  // else the carrier of his own (as the compass and the icons show them).
  Objective objective(const Character& hero) const override;
  nlohmann::json reportState() const override;

  // The home zone of `team`, or null.
  HomeZone* home(int team) const;
  Briefcase* vali(int team) const;

  std::vector<Ref<GameObject>> direcValies;
  std::vector<Ref<HomeZone>> homes;
  std::vector<Ref<Briefcase>> valies;
  Ref<GameObject> player;
  int teamWin = -1;
  std::vector<Ref<ui::Image>> valiStates;
  std::vector<std::string> statesSprite;
  std::vector<Ref<ui::Text>> txtCaptureTeam;
  int playTo = 2;
  std::array<int, 2> captureOfTeams{0, 0};
  float nextTime = 0.0f;

 private:
  bool masterClient() const;
  void registerMessages(NetworkView& view);
  void pointCompass(const Transform& hero);

  double decidedAt_ = -1.0;  // seconds since the arena loaded when a capture won it here
};

}  // namespace skirmish
