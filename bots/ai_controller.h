#pragma once
// The team-fight bot: patrols among the arena's patrol points, chases the first enemy its
// target finder reports and fires within its hero's reach, strafing while it fights; an
// Engineer builds its sentry after a random cooldown.

#include "bots/ai_controller_base.h"

namespace skirmish {

class AIController : public AIControllerBase {
 public:
  void StartBattle() override;
  void Death() override;
  void Relive() override;

  // The longest an Engineer keeps at a sentry that is not ready.
  static constexpr float kLongestBuild = 20.0f;

 protected:
  Routine Moment();
  Routine SpyMoment();
  Routine WaitCanBuild();
  Routine EngineerUltimate();
  void startBuildCooldown();
  void startPatrol();
  bool stopped() const { return heroDead() || matchEnded(); }

  RoutineHandle waitEngineer;
};

}  // namespace skirmish
