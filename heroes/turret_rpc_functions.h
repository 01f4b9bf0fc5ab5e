#pragma once
// The sentry's message endpoint, on the sentry's own network view. The client that
// placed the sentry owns it and sends; receivers check the sender and the arguments and
// replay on their copy. The sentry's controller and health come with the Engineer's
// class: until then a checked message is logged as not applied.

#include <string_view>

#include "platform/engine.h"
#include "platform/realtime/network_view.h"

namespace skirmish {

class TurretRPC_Functions : public Component {
 public:
  static constexpr int kEngineerHeroId = 6;

  void awake() override;

  void SendSetupSentry(int characterID);
  void SendBuildCompleted(int characterID);
  void SendTakeDamage(float damage, int otherID);
  void SendDeath(int killerID);
  void SendShoot();

 private:
  template <class... A>
  void send(std::string_view name, const A&... args);
  bool fromOwner(std::string_view name, const MessageInfo& info) const;
  bool isEngineer(int characterID) const;
  void drop(std::string_view name, std::string_view why) const;
  void notBuilt(std::string_view name) const;
  void registerMessages(NetworkView& view);

  Ref<NetworkView> view_;
};

}  // namespace skirmish
