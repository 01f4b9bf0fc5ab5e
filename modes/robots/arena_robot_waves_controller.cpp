/*
 * Ends the robot-wave match by setting the arena's end flag and `win`, from which boardResult()
 * gives its answer. A loss comes in two stages: DeployToEndGame() shows the camera and stops the
 * heroes at once, and ExplodeAfter() brings the explosion and results after the wait. A win goes
 * straight to its cue and results.
 */
#include "modes/robots/arena_robot_waves_controller.h"

#include "match/arena_manager.h"

namespace skirmish {

void ArenaRobotWavesController::configure(ConfigReader& config) {
  Component::configure(config);
  config.templs("allRobots", allRobots);
  config.object("bomb", bomb);
  config.object("targetBomb", targetBomb);
  config.object("CamDeploy", CamDeploy);
  config.templ("expolosion", expolosion);
}

void ArenaRobotWavesController::awake() {
  ModeHooks::awake();
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
}

std::string ArenaRobotWavesController::boardResult(Team /*localTeam*/) const { return win ? "Victory" : "Defeated"; }

void ArenaRobotWavesController::DeployToEndGame(float timeWait) {
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) return;
  arena->endGame = true;
  win = false;
  arena->ShowDeployCamera(CamDeploy.get());
  startRoutine(ExplodeAfter(timeWait));
  EndGame();
}

Routine ArenaRobotWavesController::ExplodeAfter(float timeWait) {
  co_await Seconds(timeWait);
  // A missing target or template costs only the explosion; the cue and results still follow.
  if (const GameObject* target = targetBomb.get(); target != nullptr && !expolosion.empty()) {
    world().instantiate(expolosion, target->transform().position(), target->transform().rotation());
  }
  // Looked up again rather than kept across the wait, during which the arena may have gone.
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) co_return;
  arena->PlayResultCue(false);
  arena->BeginEndGame();
}

void ArenaRobotWavesController::Win() {
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) return;
  arena->endGame = true;
  win = true;
  arena->PlayResultCue(true);
  arena->BeginEndGame();
}

void ArenaRobotWavesController::EndGame() {
  if (ArenaManager* arena = ArenaManager::instan(world())) arena->StopHeroes();
}

}  // namespace skirmish
