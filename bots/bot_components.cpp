/*
 * Binds each bot component type to the literal name that scenes and templates use, so a class
 * renamed in code must keep its string here.
 */
#include "bots/bot_components.h"

#include "bots/ai_controller.h"
#include "bots/ai_controller_base.h"
#include "bots/bot_gun.h"
#include "bots/bot_movement.h"
#include "bots/bot_rpc_helper.h"
#include "bots/field_of_view.h"

namespace skirmish {

void registerBotComponents(ComponentRegistry& registry) {
  registry.add<AIControllerBase>("AIControllerBase");
  registry.add<AIController>("AIController");
  registry.add<BotMovement>("BotMovement");
  registry.add<FieldOfView>("FieldOfView");
  registry.add<Bot_RPC_Helper>("Bot_RPC_Helper");
  registry.add<BotGun>("BotGun");
}

}  // namespace skirmish
