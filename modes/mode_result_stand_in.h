#pragma once
// The result rules of the modes whose controllers are still to come (capture the flag,
// payload, impostor): the winning side as a scene setting that the mode's events (and
// tests) write. Until a side is set, capture the flag goes by the team scores and the
// other two read "Defeated"; the payload arena starts at 0 (the defenders' win by time).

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
