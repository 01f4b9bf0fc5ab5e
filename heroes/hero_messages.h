#pragma once
// A hero's message endpoint: one sending and one receiving operation per hero message.
// The owner sends what its copy did; receivers check who sent it (the hero's owner; the
// master for a briefcase sent home) and what it carries, then replay it on their copy.
// Anything else is dropped and logged.

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

class Animator;
class Character;
class HeroController;

class HeroMessages : public Component {
 public:
  // Observed values of the hero's view beside the aim pitch (0): the state a client that
  // arrives later cannot learn from the messages, which are not buffered.
  static constexpr int kWeaponValue = 1;
  static constexpr int kInvisibleValue = 2;

  void awake() override;
  // The owner writes the current weapon and the invisibility; a copy takes each when it
  // changes (a stale update never undoes a newer message).
  void update() override;

  void SendMomentAnimator(float x, float y);
  void SendSetParent(int index, int team, int viewID);
  void SendAttackAnimator(bool state);
  void SendShoot();
  void SendSetInfor(int team, const std::string& name, int playerID);
  void SendTakeDamage(float damage, int otherID);
  void SendDeath(int killerID);
  void SendRespawn();
  void SendStartWaitRespawn();
  void SendJumpAnimator(bool state);
  void SendReload();
  void SendDance(int danceID);
  void SendCancelDance();
  void SendWereHelmet(const std::string& helmet);
  void SendWereMisc(const std::string& misc);
  void SendSwitchWeapon(int weapon);
  void SendSetMedicgunState(bool state);
  void SendtargetMedicgun(int characterID, float currentHealth);
  void SendSpyUltimate(bool state);
  void SendValiBackHome();
  void SendDeployGame();
  void SendDeployBoomEndGame();
  // The hero took the medkit on that place (buffered: a later joiner must not show it).
  void SendPickupMedkit(int place);

  Ref<Character> character;

 private:
  template <class... A>
  void send(std::string_view name, MessageTarget target, const A&... args);
  bool fromOwner(std::string_view name, const MessageInfo& info) const;
  void drop(std::string_view name, std::string_view why) const;
  void registerStateMessages(NetworkView& view);
  void registerAnimatorMessages(NetworkView& view);
  void registerControllerMessages(NetworkView& view);

  void takeSharedState(const NetworkView& view, HeroController& control);

  Ref<Animator> animator_;
  Ref<NetworkView> view_;
  float weaponSeen_ = -1.0f;
  float invisibleSeen_ = -1.0f;
};

}  // namespace skirmish
