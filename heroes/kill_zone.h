#pragma once
// The kill zone under the arena: a hero owned here that falls in dies by its own hand
// (its death counts, no kill). Bots are not affected.

#include "platform/engine.h"

namespace skirmish {

class Collider;

class KillZone : public Component {
 public:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace skirmish
