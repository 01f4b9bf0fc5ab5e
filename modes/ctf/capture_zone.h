#pragma once
// The capture zone at a team's base in capture the flag (scene type "CTFCheckWin"). On the
// master client, while the battle runs, a briefcase of the other team brought (or dropped)
// in scores a capture for this team; any briefcase that comes in away from its home goes
// home, and its carrier lets go of it.

#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {

class CaptureZone : public Component {
 public:
  void configure(ConfigReader& config) override;
  void onTriggerEnter(Collider& other) override;

  int team = 0;
};

}  // namespace skirmish
