#pragma once
// The room callbacks of the arena: when the master client switches (the referee left),
// every other client leaves the room too and gets the go-home button.

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class ArenaRoomCallbacks : public Component, public RealtimeListener {
 public:
  void onEnable() override;
  void onDisable() override;
  void onMasterClientSwitched(const NetPlayer& newMaster) override;
};

}  // namespace skirmish
