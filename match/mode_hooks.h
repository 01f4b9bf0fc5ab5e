#pragma once
// The rules of the arena's mode as the match and, through it, the heroes see them. Modes
// come after the match in the order of folders: each mode's controller derives from this
// and registers as the world's instance when it wakes (an `awake` of its own calls this
// one). Every call has the answer of a mode without rules of its own, so a mode overrides
// only what it decides.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "common/math.h"
#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class Character;

class ModeHooks : public Component {
 public:
  // How the mode's own rules decided the match on this client ("capture", "deploy") and
  // when, in seconds of world time since the arena loaded.
  struct Decision {
    std::string by;  // empty: nothing but the clock ends the match
    double at = -1.0;
  };

  static ModeHooks* of(World& world) { return world.singleton<ModeHooks>(); }
  void awake() override { world().claimSingleton<ModeHooks>(*this, SingletonPolicy::ReplaceOlder); }
  void onDestroy() override { world().releaseSingleton<ModeHooks>(*this); }

  // Whether dead robots may come back now.
  virtual bool robotsMayRespawn() const { return false; }
  // A robot deployed its bomb or tank: the match ends after `endSeconds`.
  virtual void bombDeployed(float /*endSeconds*/) {}
  // The templates the mode's robots are drawn from.
  virtual const std::vector<TemplateRef>& robotTemplates() const;
  // The results board's text for `localTeam` (in mode 4 the local side): "Victory" or
  // "Defeated", or empty to decide by the team scores. The board, the time-up cue and the
  // coins of mode 4 all read this one answer.
  virtual std::string boardResult(Team /*localTeam*/) const { return {}; }
  // The battle started on this client (its countdown ended or the master's word came).
  virtual void battleStarted() {}
  // This client's own hero was spawned and given its side.
  virtual void localHeroSpawned(Character& /*hero*/) {}
  virtual Decision decision() const { return {}; }
  // Where the mode wants `hero` now (payload: at the cart; capture the flag: a briefcase,
  // its carrier or home), and how near counts as there.
  struct Objective {
    Vec3 at{0.0f};
    float radius = -1.0f;        // below 0: no such place
    bool beforeEnemies = false;  // go there even with an enemy in sight, without stopping to fight
    bool any() const { return radius >= 0.0f; }
  };
  virtual Objective objective(const Character& /*hero*/) const { return {}; }
  // The mode's state for a match report (`skirmish sim`); null when it has none.
  virtual nlohmann::json reportState() const;
  // The clock ran out on this client, before its cue: a mode whose time-out decides the
  // winner records it here.
  virtual void timeUp() {}
};

}  // namespace skirmish
