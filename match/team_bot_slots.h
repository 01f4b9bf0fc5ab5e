#pragma once
// One team's table of bot controller slots. Every client ends up with the same table: the
// spawning client fills a slot directly, the others when the bot hero's binding message
// names the controller.

#include <vector>

#include "platform/engine.h"

namespace skirmish {

struct TeamBotSlots {
  // Bot controllers by slot; an empty handle is a free slot.
  std::vector<Ref<Component>> aIControllerBases;
};

}  // namespace skirmish
