#pragma once
// The payload arena's room callbacks: a client that becomes the master takes the cart
// over where it stands. (While every client leaves the match at a master switch, this
// does not come into play; it keeps the cart right when that changes.)

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class PayloadRoomCallbacks : public Component, public RealtimeListener {
 public:
  void onEnable() override;
  void onDisable() override;
  void onMasterClientSwitched(const NetPlayer& newMaster) override;
};

}  // namespace skirmish
