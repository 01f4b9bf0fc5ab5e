#include "bots/bot_components.h"

#include "bots/ai_controller_base.h"

namespace skirmish {

void registerBotComponents(ComponentRegistry& registry) { registry.add<AIControllerBase>("AIControllerBase"); }

}  // namespace skirmish
