/*
 * Holds the winning side as a plain value, which settings or other code may write and the clock
 * sets in one mode, and turns it into the board's text.
 */
#include "modes/mode_result_stand_in.h"

#include "match/arena_manager.h"

namespace skirmish {

void ModeResultStandIn::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("teamWin", teamWin);
  if (teamWin != kNoWinner && !isPlayableTeam(teamWin)) config.fail("teamWin", "must be -1, 0 or 1");
}

void ModeResultStandIn::awake() {
  ModeHooks::awake();
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
}

void ModeResultStandIn::onDestroy() {
  ModeHooks::onDestroy();
  world().releaseSingleton(*this);
}

bool ModeResultStandIn::inMode(GameMode mode) const {
  const ArenaManager* arena = ArenaManager::instan(world());
  return arena != nullptr && arena->inMode(mode);
}

std::string ModeResultStandIn::boardResult(Team localTeam) const {
  // With teamWin 1, team 1 reads "Victory" and team 0 "Defeated"; -1 matches neither.
  return teamWin == localTeam ? "Victory" : "Defeated";
}

void ModeResultStandIn::timeUp() {
  // In other modes the clock leaves teamWin as it was.
  if (inMode(GameMode::Impostor)) teamWin = kTeamBlue;
}

}  // namespace skirmish
