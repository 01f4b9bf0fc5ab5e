/*
 * Sends and checks the five sentry messages, but a message that passes its checks is only logged
 * and changes no sentry state. Sending goes to the other clients through one guarded helper. On
 * receipt the sender must own this network view, and then the Engineer id or the damage value is
 * tested where the handler uses it.
 */
#include "heroes/turret_rpc_functions.h"

#include <cmath>

#include "heroes/character.h"
#include "match/match_properties.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

void TurretRPC_Functions::awake() {
  view_ = gameObject().getComponent<NetworkView>();
  NetworkView* v = view_.get();
  if (v == nullptr) {
    world().log().error("TurretRPC_Functions on '{}' has no network view", gameObject().name());
    return;
  }
  // Registration needs a live view, so an object without one stays deaf and, through the check in
  // send, mute as well.
  registerMessages(*v);
}

template <class... A>
void TurretRPC_Functions::send(std::string_view name, const A&... args) {
  NetworkView* v = view_.get();
  const RealtimeClient* net = world().system<RealtimeClient>();
  // Being outside a room is no error: the call ends quietly and nothing is queued for later.
  if (v == nullptr || net == nullptr || !net->inRoom()) return;
  if (Status s = v->rpc(name, MessageTarget::Others, args...); !s) world().log().warn("{} not sent: {}", name, s.error());
}

void TurretRPC_Functions::SendSetupSentry(int characterID) { send("RPC_SetupSentry", characterID); }
void TurretRPC_Functions::SendBuildCompleted(int characterID) { send("RPC_BuildCompleted", characterID); }
void TurretRPC_Functions::SendTakeDamage(float damage, int otherID) { send("RPC_TakeDamage", damage, otherID); }
void TurretRPC_Functions::SendDeath(int killerID) { send("RPC_Death", killerID); }
void TurretRPC_Functions::SendShoot() { send("RPC_Shoot"); }

// A vanished view counts as a refusal too. The warning is written here, so callers need no log of
// their own.
bool TurretRPC_Functions::fromOwner(std::string_view name, const MessageInfo& info) const {
  const NetworkView* v = view_.get();
  if (v != nullptr && v->ownerActor() == info.sender) return true;
  drop(name, "only the sentry's owner sends it");
  return false;
}

bool TurretRPC_Functions::isEngineer(int characterID) const {
  const MatchProperties* roster = MatchProperties::instance(world());
  const Character* hero = roster != nullptr ? roster->getCharacter(characterID) : nullptr;
  // A missing roster and an unknown id both answer false, so the message is dropped.
  return hero != nullptr && hero->heroID == kEngineerHeroId;
}

void TurretRPC_Functions::drop(std::string_view name, std::string_view why) const {
  world().log().warn("{} for sentry '{}' dropped: {}", name, gameObject().name(), why);
}

void TurretRPC_Functions::notBuilt(std::string_view name) const {
  // Logged as information, while drop warns: the message here was valid.
  world().log().info("{} for sentry '{}': the sentry's effect is not built yet", name, gameObject().name());
}

void TurretRPC_Functions::registerMessages(NetworkView& v) {
  for (const char* name : {"RPC_SetupSentry", "RPC_BuildCompleted"}) {
    // Each handler captures its own copy of the label, because it runs long after the loop
    // variable is gone.
    std::string label = name;
    v.handle<int>(*this, name, [this, label](int characterID, const MessageInfo& info) {
      if (!fromOwner(label, info)) return;
      if (!isEngineer(characterID)) return drop(label, "the id names no Engineer");
      notBuilt(label);
    });
  }
  v.handle<float, int>(*this, "RPC_TakeDamage", [this](float damage, int, const MessageInfo& info) {
    if (!fromOwner("RPC_TakeDamage", info)) return;
    // NaN passes a plain sign test, as NaN < 0 is false, so finiteness is tested first.
    if (!std::isfinite(damage) || damage < 0.0f) return drop("RPC_TakeDamage", "damage not a finite amount >= 0");
    notBuilt("RPC_TakeDamage");
  });
  v.handle<int>(*this, "RPC_Death", [this](int, const MessageInfo& info) {
    if (fromOwner("RPC_Death", info)) notBuilt("RPC_Death");
  });
  v.handle<>(*this, "RPC_Shoot", [this](const MessageInfo& info) {
    if (fromOwner("RPC_Shoot", info)) notBuilt("RPC_Shoot");
  });
}

}  // namespace skirmish
