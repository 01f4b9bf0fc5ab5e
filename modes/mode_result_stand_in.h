#pragma once
// The result rule of the mode whose controller is still to come (impostor): the winning
// side as a scene setting that the mode's events (and tests) write; until a side is set
// the board reads "Defeated".

#include <string>

#include "match/mode_hooks.h"

namespace skirmish {

class ModeResultStandIn : public ModeHooks {
 public:
  static constexpr int kNoWinner = -1;
  static ModeResultStandIn* instan(World& world) { return world.singleton<ModeResultStandIn>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;

  std::string boardResult(Team localTeam) const override;
  // In mode 4 the impostors' side (1) wins when the clock runs out.
  void timeUp() override;

  int teamWin = kNoWinner;

 private:
  bool inMode(GameMode mode) const;
};

}  // namespace skirmish
