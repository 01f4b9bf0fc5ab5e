#pragma once
// The room callbacks of the arena: when the master client switches (the referee left), or
// the link to the service is lost (the arena never disconnects on purpose), the client
// leaves the match and gets the go-home button.

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class ArenaRoomCallbacks : public Component, public RealtimeListener {
 public:
  void onEnable() override;
  void onDisable() override;
  void onMasterClientSwitched(const NetPlayer& newMaster) override;
  void onDisconnected(std::string_view cause) override;
};

}  // namespace skirmish
