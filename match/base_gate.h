#pragma once
// A team base's gate. Opening it plays "Open" on its animators, hides its music object
// and lets bots through (its navigation obstacle goes off).

#include <vector>

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class Animator;

class BaseGate : public Component {
 public:
  void configure(ConfigReader& config) override;
  void Open();

  Team team = kTeamRed;
  std::vector<Ref<Animator>> animator;
  Ref<GameObject> music;
};

}  // namespace skirmish
