#pragma once
// The record of one hero in a match: its identity (hero id, player id, team, names) and
// the hub through which the other hero components are reached. One owning client decides
// what happens to it; every other client holds a copy that replays what it is told.

#include <string>

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class Character : public Component {
 public:
  void configure(ConfigReader& config) override;

  int heroID = 0;  // index of the template in the arena's hero list (0..8)
  PlayerId playerID = kNoPlayer;
  Team team = kTeamRed;
  Team enemyTeam = kTeamBlue;
  std::string characterName;
  std::string heroName;  // the template's class name, matched against dance item tags
  int indexInGui = -1;   // scoreboard position: 0..4 team 0, 5..9 team 1; -1 for none
  bool death = false;
  bool isROBOT = false;
};

}  // namespace skirmish
