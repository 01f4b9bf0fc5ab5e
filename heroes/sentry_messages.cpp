/*
 * Carries a sentry's life over the network as five messages: the sending side passes each through
 * one guarded send, and the receiving side runs the matching handler. Every handler first checks
 * that the sender owns this network view. All but the set-up then require a health component that
 * is already set up, and only after that look at ids and values before calling into the sentry. A
 * message that fails a check is logged and changes nothing.
 */
#include "heroes/sentry_messages.h"

#include <cmath>

#include "heroes/character.h"
#include "heroes/classes/sentry.h"
#include "heroes/classes/sentry_health.h"
#include "heroes/match_hooks.h"
#include "platform/realtime.h"

namespace skirmish {

// Without a view nothing can be sent or received, so the handlers are registered only once one is
// found; send tests for the missing view again.
void SentryMessages::awake() {
  view_ = gameObject().getComponent<NetworkView>();
  NetworkView* v = view_.get();
  if (v == nullptr) {
    world().log().error("SentryMessages on '{}' has no network view", gameObject().name());
    return;
  }
  registerMessages(*v);
}

template <class... A>
void SentryMessages::send(std::string_view name, MessageTarget target, const A&... args) {
  // Outside a room this does nothing and logs nothing, so callers may send without checking for a
  // room first. A failed call is logged and not retried.
  NetworkView* v = view_.get();
  const RealtimeClient* net = world().system<RealtimeClient>();
  if (v == nullptr || net == nullptr || !net->inRoom()) return;
  if (Status s = v->rpc(name, target, args...); !s) world().log().warn("{} not sent: {}", name, s.error());
}

void SentryMessages::SendSetupSentry(int characterID) {
  send("RPC_SetupSentry", MessageTarget::OthersBuffered, characterID);
}
void SentryMessages::SendBuildCompleted(int characterID) {
  send("RPC_BuildCompleted", MessageTarget::OthersBuffered, characterID);
}
// Unlike the set-up and the completed build, this is not buffered, so a client that joins later
// does not replay old hits.
void SentryMessages::SendTakeDamage(float damage, int otherID) {
  send("RPC_TakeDamage", MessageTarget::Others, damage, otherID);
}
void SentryMessages::SendDeath(int killerID) { send("RPC_Death", MessageTarget::Others, killerID); }
void SentryMessages::SendShoot() { send("RPC_Shoot", MessageTarget::Others); }

// Also fails when the view itself is gone. The refusal is logged here, so handlers just return.
bool SentryMessages::fromOwner(std::string_view name, const MessageInfo& info) const {
  const NetworkView* v = view_.get();
  if (v != nullptr && v->ownerActor() == info.sender) return true;
  drop(name, "only the sentry's owner sends it");
  return false;
}

SentryHealth* SentryMessages::setUpHealth(std::string_view name) const {
  SentryHealth* health = gameObject().getComponent<SentryHealth>();
  if (health != nullptr && health->setUp()) return health;
  drop(name, "the sentry is not set up here");
  return nullptr;
}

// Gives null for three cases alike: no roster, an unknown id, and a hero of another class.
Character* SentryMessages::engineer(int characterID) const {
  const RosterHooks* roster = RosterHooks::of(world());
  Character* hero = roster != nullptr ? roster->getCharacter(characterID) : nullptr;
  return hero != nullptr && hero->is(HeroId::Engineer) ? hero : nullptr;
}

// Asks for the roster entry and not the hero, so damage or a kill by somebody who has since left
// the match still counts.
bool SentryMessages::inRoster(int characterID) const {
  const RosterHooks* roster = RosterHooks::of(world());
  return roster != nullptr && roster->entry(characterID) != nullptr;
}

void SentryMessages::drop(std::string_view name, std::string_view why) const {
  world().log().warn("{} for sentry '{}' dropped: {}", name, gameObject().name(), why);
}

void SentryMessages::registerMessages(NetworkView& v) {
  v.handle<int>(*this, "RPC_SetupSentry", [this](int characterID, const MessageInfo& info) {
    if (!fromOwner("RPC_SetupSentry", info)) return;
    Character* by = engineer(characterID);
    if (by == nullptr) return drop("RPC_SetupSentry", "the id names no Engineer");
    // Whoever places a sentry owns it: the sender's own Engineer, or his bot's.
    if (by->ownerActor() != info.sender) return drop("RPC_SetupSentry", "the Engineer is not the sender's");
    // No set-up check here, since this is the message that performs it.
    if (SentryHealth* health = gameObject().getComponent<SentryHealth>()) health->SetupSentry(*by);
  });
  v.handle<int>(*this, "RPC_BuildCompleted", [this](int characterID, const MessageInfo& info) {
    if (!fromOwner("RPC_BuildCompleted", info)) return;
    SentryHealth* health = setUpHealth("RPC_BuildCompleted");
    if (health == nullptr) return;
    Character* by = engineer(characterID);
    if (by == nullptr) return drop("RPC_BuildCompleted", "the id names no Engineer");
    if (by->team != health->team) return drop("RPC_BuildCompleted", "the Engineer is not on the sentry's team");
    health->BuildCompleted(*by);
  });
  v.handle<float, int>(*this, "RPC_TakeDamage", [this](float damage, int otherID, const MessageInfo& info) {
    if (!fromOwner("RPC_TakeDamage", info)) return;
    SentryHealth* health = setUpHealth("RPC_TakeDamage");
    if (health == nullptr) return;
    // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise
    // reach the health and spoil every later sum.
    if (!std::isfinite(damage) || damage < 0.0f) return drop("RPC_TakeDamage", "damage not a finite amount >= 0");
    if (!inRoster(otherID)) return drop("RPC_TakeDamage", "the attacker is not in the match");
    health->TakeDamage(damage, otherID);
  });
  v.handle<int>(*this, "RPC_Death", [this](int killerID, const MessageInfo& info) {
    if (!fromOwner("RPC_Death", info)) return;
    SentryHealth* health = setUpHealth("RPC_Death");
    if (health == nullptr) return;
    if (!inRoster(killerID)) return drop("RPC_Death", "the killer is not in the match");
    health->Death(killerID);
  });
  v.handle<>(*this, "RPC_Shoot", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_Shoot", info)) return;
    // The turret controller is reached through the health, so a sentry that is not set up yet
    // shows no shot.
    const SentryHealth* health = setUpHealth("RPC_Shoot");
    Sentry* controller = health != nullptr ? health->turretController.get() : nullptr;
    if (controller != nullptr) controller->CopyShoot();
  });
}

}  // namespace skirmish
