#pragma once
// The payload match (mode 3): team 1 pushes a bomb cart along its track to a target; the
// cart deploys within 10 units of it and team 1 wins, or the clock runs out and team 0
// wins. The master client moves the cart and decides the deploy, and tells the others;
// each client then shows the target, and 5 s later the explosion, the cue and the
// results. Sits on the match object, beside the match's network view.

#include <string>

#include "match/mode_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class ArenaManager;
class TrackFollower;

class ArenaPayloadManager : public ModeHooks {
 public:
  // The cart deploys this close to the target.
  static constexpr float kDeployDistance = 10.0f;
  static constexpr float kDeploySeconds = 5.0f;
  // The cart rolls on slowly while the deploy shows.
  static constexpr float kDeployingSpeed = 0.05f;
  // Near enough to the cart to count in its scan, with room for the cart to roll on.
  static constexpr float kStandAtCart = 3.0f;

  static ArenaPayloadManager* instan(World& world) { return world.singleton<ArenaPayloadManager>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;
  void update() override;

  // The master client's cart starts to move.
  void StartBattle();
  // Deploys the cart on this client (the master tells the others); nothing once deployed
  // or once the match ended.
  void Deploy();
  // Stops the bots this client runs and every roster hero's movement.
  void EndGame();
  void SetCharacter(GameObject& character);

  void battleStarted() override { StartBattle(); }
  void localHeroSpawned(Character& hero) override;
  // Team 1 wins by the deploy, team 0 by time.
  std::string boardResult(Team localTeam) const override { return localTeam == teamWin ? "Victory" : "Defeated"; }
  Decision decision() const override;
  // Attackers and defenders alike stand at the cart.
  Objective objective(const Character& hero) const override;
  nlohmann::json reportState() const override;

  // --- scene settings and state
  Ref<TrackFollower> coasterfollowerAdv;
  Ref<GameObject> bomb;
  Ref<GameObject> targetBomb;
  bool deployed = false;
  TemplateRef Expolosion;
  Ref<GameObject> direcValies;
  Ref<GameObject> player;
  int teamWin = kTeamRed;
  Ref<GameObject> camDeploy;

 private:
  void OnDeployMessage();
  void checkDeploy(const ArenaManager& arena);
  void pointCompass();
  Routine ExplodeAfterDeploy();

  double deployedAt_ = -1.0;
};

}  // namespace skirmish
