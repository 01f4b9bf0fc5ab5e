/*
 * Looks up the network view and the bot controller on its own game object.
 */
#include "bots/bot_rpc_helper.h"

#include "bots/ai_controller_base.h"
#include "platform/realtime.h"

namespace skirmish {

void Bot_RPC_Helper::awake() {
  view = gameObject().getComponent<NetworkView>();
  aIController = gameObject().getComponent<AIControllerBase>();
}

}  // namespace skirmish
