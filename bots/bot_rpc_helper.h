#pragma once
// Keeps a bot controller's network view and controller at hand; it has no messages.

#include "platform/engine.h"

namespace skirmish {

class AIControllerBase;
class NetworkView;

class Bot_RPC_Helper : public Component {
 public:
  void awake() override;

  Ref<NetworkView> view;
  Ref<AIControllerBase> aIController;
};

}  // namespace skirmish
