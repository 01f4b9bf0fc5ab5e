#pragma once
// The robot-wave match (mode 2): the humans of team 0 against five robots and a bomb
// carrier. Built so far: the robot templates every robot is drawn from, whether dead
// robots may come back, and the two ends of the match, the humans' loss by a deploy and
// their win. The timeline, the bomb and the tank come with the rest of the mode.

#include <string>
#include <vector>

#include "match/mode_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class ArenaRobotWavesController : public ModeHooks {
 public:
  static ArenaRobotWavesController* instan(World& world) { return world.singleton<ArenaRobotWavesController>(); }

  void configure(ConfigReader& config) override;
  void awake() override;

  // The humans lose (bomb or tank deployed), on every client: the match ends at once, the
  // deploy camera shows, and after `timeWait` seconds the explosion, the cue and the
  // results follow.
  void DeployToEndGame(float timeWait);
  // The humans win (tank destroyed), on every client.
  void Win();
  // Stops every hero's movement that still exists.
  void EndGame();

  bool robotsMayRespawn() const override { return spawnRobot; }
  void bombDeployed(float endSeconds) override { DeployToEndGame(endSeconds); }
  const std::vector<TemplateRef>& robotTemplates() const override { return allRobots; }
  // The humans' result: they won only by destroying the tank.
  std::string boardResult(Team localTeam) const override;

  std::vector<TemplateRef> allRobots;
  Ref<GameObject> bomb;
  Ref<GameObject> targetBomb;
  Ref<GameObject> CamDeploy;
  TemplateRef expolosion;
  bool startBomb = false;
  bool startedTank = false;
  bool spawnRobot = false;
  bool win = false;

 private:
  Routine ExplodeAfter(float timeWait);
};

}  // namespace skirmish
