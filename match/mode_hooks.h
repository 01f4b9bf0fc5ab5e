#pragma once
// The rules of the arena's mode as the match and, through it, the heroes see them. Modes
// come after the match in the order of folders: each mode's controller derives from this
// and registers as the world's instance when it wakes (an `awake` of its own calls this
// one). Every call has the answer of a mode without rules of its own, so a mode overrides
// only what it decides.

#include <string>
#include <vector>

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class ModeHooks : public Component {
 public:
  static ModeHooks* of(World& world) { return world.singleton<ModeHooks>(); }
  void awake() override { world().claimSingleton<ModeHooks>(*this, SingletonPolicy::ReplaceOlder); }
  void onDestroy() override { world().releaseSingleton<ModeHooks>(*this); }

  // Whether dead robots may come back now.
  virtual bool robotsMayRespawn() const { return false; }
  // A robot deployed its bomb or tank: the match ends after `endSeconds`.
  virtual void bombDeployed(float /*endSeconds*/) {}
  // The templates the mode's robots are drawn from.
  virtual const std::vector<TemplateRef>& robotTemplates() const;
  // The results board's text for `localTeam`: "Victory" or "Defeated", or empty to
  // decide by the team scores.
  virtual std::string boardResult(Team /*localTeam*/) const { return {}; }
};

}  // namespace skirmish
