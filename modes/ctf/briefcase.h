#pragma once
// A briefcase of capture the flag: at home, carried by an enemy hero, or lying where its
// carrier fell. Built so far: the carried briefcase following its carrier (dropped when
// the carrier's object goes) and the drop onto the ground below. The grab, the return
// home after 35 s, the captures and the team icons come with the rest of the mode.

#include "heroes/match_hooks.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {

class Character;

class Briefcase : public BriefcaseHooks {
 public:
  static constexpr int kAtHome = 0;
  static constexpr int kCarried = 1;
  static constexpr int kOnGround = 2;

  void configure(ConfigReader& config) override;
  void start() override;
  void update() override;

  // Lays the briefcase on the ground below it (10 units at most, 0.28 above the hit; at
  // height 0.28 over empty space), free of any parent, and starts the return count.
  void Drop() override;

  int state = kAtHome;
  int team = 0;
  Ref<Character> hoilder;
  float timeBack = 35.0f;
  float timeCount = 0.0f;
  Ref<GameObject> visual;
  LayerMask layerMask = kAllLayers;
  Vec3 defaultLocalPos{0.0f};
};

}  // namespace skirmish
