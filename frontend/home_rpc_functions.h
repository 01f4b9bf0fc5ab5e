#pragma once
// The home scene's messages, on its one network view: the master's start of matching and
// scene switch, and the master's kick. Receivers take them from the room's master only.

#include <string>

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class HomeRPCFunctions final : public Component {
 public:
  static HomeRPCFunctions* instan(World& world) { return world.singleton<HomeRPCFunctions>(); }

  void awake() override;
  void onDestroy() override;

  void SendStartMatching();
  void SendSwitchScene(int scene);
  void KickPlayer(const std::string& nickname);

 private:
  template <class... A>
  void send(std::string_view name, const A&... args);
  bool fromMaster(std::string_view name, const MessageInfo& info) const;

  Ref<NetworkView> view_;
};

}  // namespace skirmish
