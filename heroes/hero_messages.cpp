/*
 * Carries a hero's actions between clients. The `Send...` methods turn what happens on one client
 * into named network messages, and the handlers that `awake` registers replay them on the other
 * clients' copies by calling the character, health, animator or controller code. A handler first
 * checks who sent the message, then its arguments, and logs and drops what does not fit. Weapon
 * slot and invisibility also travel as observed values, which `update` writes on the owner's side
 * and reads on a copy, so a client that missed the one-off message still catches up.
 */
#include "heroes/hero_messages.h"

#include <cmath>

#include "heroes/character.h"
#include "heroes/classes/medic_controller.h"
#include "heroes/classes/spy_controller.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"
#include "heroes/medkit_controller.h"
#include "platform/animation.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr float kMaxMomentBlend = 2.0f;
// False as well while the world has no `MatchHooks`, so a slot is refused until there is a match
// to ask. The team is checked before it is passed on to `hasBotSlot`.
bool validSlot(World& world, int team, int index) {
  const MatchHooks* match = MatchHooks::of(world);
  return match != nullptr && isPlayableTeam(team) && match->hasBotSlot(team, index);
}

// Humans speak for themselves; bots, robots and the bomb carrier have ranges.
bool plausibleId(int id, int sender) { return id == humanPlayerId(sender) || isBotOrRobotId(id); }
}  // namespace

// `view_` is what `send` and `update` work through: without a network view no handler is
// registered and both return early. The animator comes from the third-person body, since the
// animator messages pose the copy that others see; a hero without that body leaves `animator_`
// empty and those handlers do nothing.
void HeroMessages::awake() {
  character = gameObject().getComponent<Character>();
  view_ = gameObject().getComponent<NetworkView>();
  if (const Character* c = character.get()) {
    if (GameObject* tps = c->TPS.get()) animator_ = tps->getComponent<Animator>();
  }
  NetworkView* v = view_.get();
  if (v == nullptr) {
    world().log().error("HeroMessages on '{}' has no network view", gameObject().name());
    return;
  }
  registerStateMessages(*v);
  registerAnimatorMessages(*v);
  registerControllerMessages(*v);
}

// Runs on both sides of the view: the owner publishes its state and returns nothing, a copy hands
// over to `takeSharedState`. A view with too few observed values to hold `kInvisibleValue` is
// skipped. A hero that is no Spy publishes 0 for invisibility.
void HeroMessages::update() {
  NetworkView* v = view_.get();
  const Character* c = character.get();
  HeroController* control = c != nullptr ? c->characterController.get() : nullptr;
  if (v == nullptr || control == nullptr || v->observedValueCount() <= kInvisibleValue) return;
  if (!v->isMine()) return takeSharedState(*v, *control);
  const SpyController* spy = dynamic_cast<const SpyController*>(control);
  v->setObservedValue(kWeaponValue, static_cast<float>(control->currentWeapon));
  v->setObservedValue(kInvisibleValue, spy != nullptr && spy->invisible() ? 1.0f : 0.0f);
}

// Reacts to a change of the observed value, not to a mere difference from the hero's state,
// because `RPC_SwitchWeapon` can overtake the value. Example: 0 has been seen, the message
// switches to slot 1, and the value still reads 0. It equals `weaponSeen_`, so the hero is not
// switched back. When 1 arrives it is noted, and as the slot already matches, `SwitchWeapon` is
// not called again.
void HeroMessages::takeSharedState(const NetworkView& v, HeroController& control) {
  const float weapon = v.observedValue(kWeaponValue);
  // The exact comparison with 0 and 1 also rejects NaN and fractions before the cast to int. A
  // rejected value is not remembered, so `weaponSeen_` keeps the last valid one.
  if (weapon != weaponSeen_ && (weapon == 0.0f || weapon == 1.0f)) {
    weaponSeen_ = weapon;
    if (static_cast<int>(weapon) != control.currentWeapon) control.SwitchWeapon(static_cast<int>(weapon));
  }
  const float invisible = v.observedValue(kInvisibleValue);
  auto* spy = dynamic_cast<SpyController*>(&control);
  // Same scheme as for the weapon: `invisibleSeen_` filters out a value that lags behind
  // `RPC_SpyUltimate`, and `SpyTPSUltimate` runs only if the Spy's state still differs.
  if (spy != nullptr && invisible != invisibleSeen_ && (invisible == 0.0f || invisible == 1.0f)) {
    invisibleSeen_ = invisible;
    if ((invisible == 1.0f) != spy->invisible()) spy->SpyTPSUltimate(invisible == 1.0f);
  }
}

// Does nothing outside a room, so callers need not ask whether the game is networked. A failed
// call is logged and not repeated. The argument types and their order must match the `handle<...>`
// registration of the same name, which the compiler cannot check across the two.
template <class... A>
void HeroMessages::send(std::string_view name, MessageTarget target, const A&... args) {
  NetworkView* v = view_.get();
  const RealtimeClient* net = world().system<RealtimeClient>();
  if (v == nullptr || net == nullptr || !net->inRoom()) return;
  if (Status s = v->rpc(name, target, args...); !s) world().log().warn("{} not sent: {}", name, s.error());
}

// `Others` leaves out the sender, so the caller has to apply the action to its own hero itself. It
// also reaches only clients already in the room; state that later arrivals need goes out as
// `OthersBuffered` instead.
void HeroMessages::SendMomentAnimator(float x, float y) { send("RPC_MomentAnimator", MessageTarget::Others, x, y); }
void HeroMessages::SendSetParent(int index, int team, int viewID) {
  // Buffered, so a client that arrives later binds the bot heroes too.
  send("RPC_SetParent", MessageTarget::OthersBuffered, index, team, viewID);
}
void HeroMessages::SendAttackAnimator(bool state) { send("RPC_AttackAnimator", MessageTarget::Others, state); }
void HeroMessages::SendShoot() { send("RPC_Shoot", MessageTarget::Others); }
void HeroMessages::SendSetInfor(int team, const std::string& name, int playerID) {
  send("RPC_SetInfor", MessageTarget::OthersBuffered, team, name, playerID);
}
void HeroMessages::SendTakeDamage(float damage, int otherID) {
  send("RPC_TakeDamage", MessageTarget::Others, damage, otherID);
}
void HeroMessages::SendDeath(int killerID) { send("RPC_Death", MessageTarget::Others, killerID); }
void HeroMessages::SendRespawn() { send("RPC_Respawn", MessageTarget::Others); }
void HeroMessages::SendStartWaitRespawn() { send("RPC_StartWaitRespawn", MessageTarget::Others); }
void HeroMessages::SendJumpAnimator(bool state) { send("RPC_JumpAnimator", MessageTarget::Others, state); }
void HeroMessages::SendReload() { send("RPC_ReloadAnimator", MessageTarget::Others); }
void HeroMessages::SendDance(int danceID) { send("RPC_Dance", MessageTarget::Others, danceID); }
void HeroMessages::SendCancelDance() { send("RPC_CancelDance", MessageTarget::Others); }
void HeroMessages::SendWereHelmet(const std::string& helmet) {
  send("RPC_WereHelmet", MessageTarget::OthersBuffered, helmet);
}
void HeroMessages::SendWereMisc(const std::string& misc) { send("RPC_WereMisc", MessageTarget::OthersBuffered, misc); }
// Not buffered: a client that joins later gets the slot from the observed value in `update`.
void HeroMessages::SendSwitchWeapon(int weapon) { send("RPC_SwitchWeapon", MessageTarget::Others, weapon); }
void HeroMessages::SendSetMedicgunState(bool state) { send("RPC_MedicMedigun", MessageTarget::Others, state); }
void HeroMessages::SendtargetMedicgun(int characterID, float currentHealth) {
  send("RPC_SetMedicTarget", MessageTarget::Others, characterID, currentHealth);
}
void HeroMessages::SendSpyUltimate(bool state) { send("RPC_SpyUltimate", MessageTarget::Others, state); }
// Has to be called on the master client, because receivers drop this message from anyone else, the
// hero's owner included.
void HeroMessages::SendValiBackHome() { send("RPC_ValiBackHome", MessageTarget::Others); }
// Its message is `RPC_DeployBoom`, which ends in `DeplyBoom` on the copies; the next method's
// message ends in `DeployEndGame`.
void HeroMessages::SendDeployGame() { send("RPC_DeployBoom", MessageTarget::Others); }
void HeroMessages::SendDeployBoomEndGame() { send("RPC_DeployBoomEndGame", MessageTarget::Others); }
// Buffered, so a client that joins later also handles the medkit at this place as taken.
void HeroMessages::SendPickupMedkit(int place) { send("RPC_PickupMedkit", MessageTarget::OthersBuffered, place); }

// Logs the refusal itself, so a handler only has to return on false. A hero without a `Character`
// has no known owner and refuses every sender.
bool HeroMessages::fromOwner(std::string_view name, const MessageInfo& info) const {
  const Character* c = character.get();
  if (c != nullptr && c->ownerActor() == info.sender) return true;
  drop(name, "only the hero's owner sends it");
  return false;
}

// Returns void so that a handler can log and leave in one statement, `return drop(...)`.
void HeroMessages::drop(std::string_view name, std::string_view why) const {
  world().log().warn("{} for hero '{}' dropped: {}", name, gameObject().name(), why);
}

void HeroMessages::registerStateMessages(NetworkView& v) {
  v.handle<int, std::string, int>(*this, "RPC_SetInfor",
                                  [this](int team, std::string name, int id, const MessageInfo& info) {
                                    if (!fromOwner("RPC_SetInfor", info)) return;
                                    if (!isPlayableTeam(team)) return drop("RPC_SetInfor", "team out of range");
                                    // A sender may use its own human id or one from the bot and
                                    // robot ranges, but not the id of another human.
                                    if (!plausibleId(id, info.sender))
                                      return drop("RPC_SetInfor", "player id out of range");
                                    if (Character* c = character.get()) c->SetInfor(team, name, id);
                                  });
  v.handle<int, int, int>(*this, "RPC_SetParent", [this](int index, int team, int viewID, const MessageInfo& info) {
    if (!fromOwner("RPC_SetParent", info)) return;
    if (!validSlot(world(), team, index)) return drop("RPC_SetParent", "slot out of range");
    if (Character* c = character.get()) c->SetParentAndSkin(index, team, viewID);
  });
  v.handle<float, int>(*this, "RPC_TakeDamage", [this](float damage, int otherID, const MessageInfo& info) {
    if (!fromOwner("RPC_TakeDamage", info)) return;
    // The finiteness test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise
    // pass and spoil the health sums. Zero is accepted.
    if (!std::isfinite(damage) || damage < 0.0f) return drop("RPC_TakeDamage", "damage not a finite amount >= 0");
    if (HealthController* h = gameObject().getComponent<HealthController>()) h->TakeDamage(damage, otherID);
  });
  v.handle<int>(*this, "RPC_Death", [this](int killerID, const MessageInfo& info) {
    if (!fromOwner("RPC_Death", info)) return;
    if (HealthController* h = gameObject().getComponent<HealthController>()) h->Death(killerID);
  });
  v.handle<>(*this, "RPC_StartWaitRespawn", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_StartWaitRespawn", info)) return;
    if (HealthController* h = gameObject().getComponent<HealthController>()) h->StartWaitRespawn();
  });
  v.handle<>(*this, "RPC_Respawn", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_Respawn", info)) return;
    if (HealthController* h = gameObject().getComponent<HealthController>()) h->Respawn();
  });
  v.handle<int>(*this, "RPC_PickupMedkit", [this](int place, const MessageInfo& info) {
    if (!fromOwner("RPC_PickupMedkit", info)) return;
    // The medkit is named by its place number, so a number must mean the same spot on every
    // client.
    MedkitController* medkit = MedkitController::atPlace(world(), place);
    // Already gone here (an empty place, or the other toucher of a near tie): nothing to do.
    if (medkit == nullptr) return;
    if (Character* c = character.get()) medkit->TakenBy(*c);
  });
}

void HeroMessages::registerAnimatorMessages(NetworkView& v) {
  v.handle<float, float>(*this, "RPC_MomentAnimator", [this](float x, float y, const MessageInfo& info) {
    if (!fromOwner("RPC_MomentAnimator", info)) return;
    // Checked before clamping, since comparisons with NaN are false and a clamp cannot be relied
    // on to remove it.
    if (!std::isfinite(x) || !std::isfinite(y)) return drop("RPC_MomentAnimator", "not finite");
    // The blend values a walk or a strafe sends lie within ±2.
    if (Animator* a = animator_.get()) {
      // Out-of-range values are pulled in rather than dropped: 3.5 becomes 2 and -7 becomes -2.
      a->setFloat("X", clampf(x, -kMaxMomentBlend, kMaxMomentBlend));
      a->setFloat("Y", clampf(y, -kMaxMomentBlend, kMaxMomentBlend));
    }
  });
  v.handle<bool>(*this, "RPC_AttackAnimator", [this](bool state, const MessageInfo& info) {
    if (!fromOwner("RPC_AttackAnimator", info)) return;
    // A lasting state: the copy keeps its shooting pose until a message with false arrives.
    // Jumping works the same way.
    if (Animator* a = animator_.get()) a->setBool("Shoot", state);
  });
  v.handle<bool>(*this, "RPC_JumpAnimator", [this](bool state, const MessageInfo& info) {
    if (!fromOwner("RPC_JumpAnimator", info)) return;
    if (Animator* a = animator_.get()) a->setBool("Jump", state);
  });
  v.handle<>(*this, "RPC_ReloadAnimator", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_ReloadAnimator", info)) return;
    // A trigger, not a bool, so the sender has no end of the reload to report.
    if (Animator* a = animator_.get()) a->setTrigger("Reload");
  });
}

// The controller is looked up when a message arrives, by its base type where any hero class will
// do. Medic and Spy messages ask for the derived class, and a hero of another class drops them
// with a log line.
void HeroMessages::registerControllerMessages(NetworkView& v) {
  v.handle<std::string>(*this, "RPC_WereHelmet", [this](std::string helmet, const MessageInfo& info) {
    if (!fromOwner("RPC_WereHelmet", info)) return;
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->WearHelmet(helmet);
  });
  v.handle<std::string>(*this, "RPC_WereMisc", [this](std::string misc, const MessageInfo& info) {
    if (!fromOwner("RPC_WereMisc", info)) return;
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->WearMisc(misc);
  });
  v.handle<int>(*this, "RPC_SwitchWeapon", [this](int weapon, const MessageInfo& info) {
    if (!fromOwner("RPC_SwitchWeapon", info)) return;
    // `takeSharedState` accepts the same two slots, so both routes to `SwitchWeapon` pass only 0
    // or 1.
    if (weapon != 0 && weapon != 1) return drop("RPC_SwitchWeapon", "weapon out of range");
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->SwitchWeapon(weapon);
  });
  v.handle<int>(*this, "RPC_Dance", [this](int danceID, const MessageInfo& info) {
    if (!fromOwner("RPC_Dance", info)) return;
    if (danceID < 0) return drop("RPC_Dance", "dance id out of range");
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->Dance(danceID);
  });
  v.handle<int, float>(*this, "RPC_SetMedicTarget", [this](int id, float health, const MessageInfo& info) {
    if (!fromOwner("RPC_SetMedicTarget", info)) return;
    if (!std::isfinite(health)) return drop("RPC_SetMedicTarget", "health not finite");
    MedicController* medic = gameObject().getComponent<MedicController>();
    if (medic == nullptr) return drop("RPC_SetMedicTarget", "the hero is no Medic");
    medic->SetTargetMedicgun(id, health);
  });
  v.handle<>(*this, "RPC_ValiBackHome", [this](const MessageInfo& info) {
    const RealtimeClient* net = world().system<RealtimeClient>();
    // The one handler here that goes by the master client instead of the hero's owner. Without a
    // `RealtimeClient` the master is unknown and the message is dropped.
    if (net == nullptr || info.sender != net->masterActor()) {
      return drop("RPC_ValiBackHome", "only the master client sends it");
    }
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->ValiBackHome();
  });
  v.handle<>(*this, "RPC_Shoot", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_Shoot", info)) return;
    // The message carries neither muzzle nor direction, so the copy works out its shot from its
    // own state of the hero. The rate limit sits in `Shoot`, not here.
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->Shoot();
  });
  v.handle<>(*this, "RPC_CancelDance", [this](const MessageInfo& info) {
    if (!fromOwner("RPC_CancelDance", info)) return;
    if (HeroController* c = gameObject().getComponent<HeroController>()) c->CancelDance();
  });
  // Both bomb messages share the same checks, so one loop registers them: false gives
  // `RPC_DeployBoom`, true gives `RPC_DeployBoomEndGame`.
  for (const bool ending : {false, true}) {
    std::string label = ending ? "RPC_DeployBoomEndGame" : "RPC_DeployBoom";
    // `label` and `ending` are captured by value because the handler outlives this pass of the
    // loop; references would dangle.
    v.handle<>(*this, label, [this, label, ending](const MessageInfo& info) {
      if (!fromOwner(label, info)) return;
      HeroController* c = gameObject().getComponent<HeroController>();
      const Character* hero = gameObject().getComponent<Character>();
      if (c == nullptr || hero == nullptr || !hero->isROBOT) return drop(label, "only robots carry the bomb");
      if (ending) {
        c->DeployEndGame();
      } else {
        c->DeplyBoom();
      }
    });
  }
  v.handle<bool>(*this, "RPC_MedicMedigun", [this](bool state, const MessageInfo& info) {
    if (!fromOwner("RPC_MedicMedigun", info)) return;
    MedicController* medic = gameObject().getComponent<MedicController>();
    if (medic == nullptr) return drop("RPC_MedicMedigun", "the hero is no Medic");
    medic->SetMedicgunTPSState(state);
  });
  v.handle<bool>(*this, "RPC_SpyUltimate", [this](bool state, const MessageInfo& info) {
    if (!fromOwner("RPC_SpyUltimate", info)) return;
    SpyController* spy = gameObject().getComponent<SpyController>();
    if (spy == nullptr) return drop("RPC_SpyUltimate", "the hero is no Spy");
    spy->SpyTPSUltimate(state);
  });
}

}  // namespace skirmish
