#pragma once
// The sentry's message endpoint, on the sentry's own network view. The client that
// placed the sentry owns it and sends; receivers check the sender (the sentry's owner),
// the ids (heroes of the roster) and the values (finite), and replay the operation on
// their copy. The set-up and the completed build are buffered, so a client that joins
// later binds the sentry too; until its copy is set up, every other message is dropped.

#include <string_view>

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class Character;
class Sentry;
class SentryHealth;

class SentryMessages : public Component {
 public:
  void awake() override;

  void SendSetupSentry(int characterID);
  void SendBuildCompleted(int characterID);
  void SendTakeDamage(float damage, int otherID);
  void SendDeath(int killerID);
  void SendShoot();

 private:
  template <class... A>
  void send(std::string_view name, MessageTarget target, const A&... args);
  bool fromOwner(std::string_view name, const MessageInfo& info) const;
  // The sentry's health once its copy is set up, else null (and the message dropped).
  SentryHealth* setUpHealth(std::string_view name) const;
  Character* engineer(int characterID) const;
  bool inRoster(int characterID) const;
  void drop(std::string_view name, std::string_view why) const;
  void registerMessages(NetworkView& view);

  Ref<NetworkView> view_;
};

}  // namespace skirmish
