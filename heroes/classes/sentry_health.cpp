/*
 * Runs a sentry's build-up, damage and death, both on the client that owns it and on the copies. A
 * hit enters through TakeHit(), and TakeDamage() sorts it by the roster's teams into hurt() or
 * repair(); the owner sends it on before applying it. repair() raises health and lets
 * advanceBuild() show the next stage, until complete() hands the sentry over through
 * BuildCompleted(). SetupSentry() has to come first: hits change nothing until setUp_ is set, and
 * nothing again once Death() has run.
 */
#include "heroes/classes/sentry_health.h"

#include <algorithm>

#include "heroes/character.h"
#include "heroes/classes/sentry.h"
#include "heroes/damage.h"
#include "heroes/damage_receiver.h"
#include "heroes/match_hooks.h"
#include "heroes/sentry_messages.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/realtime.h"
#include "platform/render/mesh_materials.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
constexpr int kFinished = SentryHealth::kStages - 1;
// The overhead bar's colours, as the heroes wear them.
const Vec4 kRedBar{0.9f, 0.15f, 0.15f, 1.0f};
const Vec4 kBlueBar{0.15f, 0.35f, 0.9f, 1.0f};
}  // namespace

void SentryHealth::configure(ConfigReader& config) {
  HealthController::configure(config);
  config.component("turretController", turretController);
  config.objects("components", components);
  config.components("boxColliders", boxColliders);
  config.component("mesh", mesh);
  config.component("mesh1", mesh1);
  config.component("mesh2", mesh2);
  config.get("blueTeam", blueTeam);
  config.get("matMesh1", matMesh1);
  config.get("matMesh2", matMesh2);
  config.component("takeDamage", takeDamage);
  // advanceBuild() works with the fixed indexes 0 to 5, so a list of any other length is reported
  // as a config error.
  if (components.size() != static_cast<std::size_t>(kStages)) config.fail("components", "six build stages");
}

void SentryHealth::awake() {
  HealthController::awake();
  view_ = gameObject().getComponent<NetworkView>();
  // The lookups fill only the references that the config left empty.
  if (!takeDamage) takeDamage = gameObject().getComponent<skirmish::DamageReceiver>();
  if (!turretController) turretController = gameObject().getComponentInChildren<Sentry>(true);
}

bool SentryHealth::mine() const {
  const NetworkView* v = view_.get();
  // Without a network view there is no other owner, so the sentry counts as this client's own.
  return v == nullptr || v->isMine();
}

bool SentryHealth::matchOver() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->matchEnded();
}

Character* SentryHealth::engineer() const {
  const Sentry* c = turretController.get();
  return c != nullptr ? c->character.get() : nullptr;
}

// --- set-up

void SentryHealth::SetupSentry(Character& by) {
  // Binding comes before the setUp_ test, so a repeat still updates it, and before StartRun(),
  // which takes the team from this Engineer.
  if (Sentry* c = turretController.get()) c->character = by;
  if (setUp_) return;
  setUp_ = true;
  StartRun();
}

void SentryHealth::StartRun() {
  // The receiver listens only on the owner, so one hit is not counted again on each copy.
  if (skirmish::DamageReceiver* receiver = takeDamage.get()) receiver->setEnabled(mine());
  if (const Character* by = engineer()) team = by->team;
  currentHealth = 0.0f;
  setBar(0.0f);
  if (ui::Image* down = effectDownHealth.get()) down->setFillAmount(0.0f);
  if (ui::Image* up = effectUpHealth.get()) up->setFillAmount(0.0f);
  paintTeam();
}

void SentryHealth::paintTeam() {
  const bool blue = team == kTeamBlue;
  // Only blue replaces materials; the other team keeps what the meshes already wear, while the bar
  // below is coloured either way.
  if (blue) {
    if (MeshMaterials* m = mesh.get(); m != nullptr && !blueTeam.empty()) m->setMaterials({blueTeam});
    if (MeshMaterials* m = mesh1.get(); m != nullptr && !matMesh1.empty()) m->setMaterials(matMesh1);
    if (MeshMaterials* m = mesh2.get(); m != nullptr && !matMesh2.empty()) m->setMaterials(matMesh2);
  }
  GameObject* head = HeadUI.get();
  Transform* fill = head != nullptr ? head->transform().find("Bar/Fill") : nullptr;
  if (auto* image = fill != nullptr ? fill->gameObject().getComponent<ui::Image>() : nullptr) {
    image->setColour(blue ? kBlueBar : kRedBar);
  }
}

void SentryHealth::BuildCompleted(Character& by) {
  Sentry* c = turretController.get();
  if (c == nullptr) return;
  // complete() shows the last stage before it calls here, so health is refilled only on a client
  // that has not reached that stage.
  if (!shown(kFinished)) showFinished();
  c->character = by;
  c->realdy = true;
  c->setEnabled(true);
}

// --- hits

void SentryHealth::TakeHit(const Damage& damage) {
  // TakeDamage() receives just an amount and an id, so the wrench flag travels beside them for
  // this one call and is cleared afterwards.
  hitCanFix_ = damage.canFix;
  TakeDamage(damage.damage, damage.attackerID());
  hitCanFix_ = false;
}

bool SentryHealth::repairs(const Character* attacker) const {
  // Health equal to maxHealth still passes, because the finishing hit may land at exactly full
  // health.
  if (attacker == nullptr || !attacker->is(HeroId::Engineer) || currentHealth > maxHealth) return false;
  // The owner forwards only repairs to its copies, so there a teammate's hit is one.
  return !mine() || hitCanFix_;
}

void SentryHealth::TakeDamage(float damage, int otherCharacterID) {
  // Once the match has ended, a hit on a live, set-up sentry is noted and changes neither health
  // nor build.
  if (!death && setUp_ && matchOver()) {
    const Character* builder = engineer();
    noteIgnoredAfterEnd({"hit", builder != nullptr ? builder->playerID : kNoPlayer, otherCharacterID, damage});
    return;
  }
  const bool ignored = death || !setUp_;
  const RosterHooks* roster = RosterHooks::of(world());
  // An attacker missing from the roster leaves the entry null, so the hit is neither an enemy's
  // nor a repair and is dropped.
  const RosterEntry* entry = roster != nullptr && !ignored ? roster->entry(otherCharacterID) : nullptr;
  const bool enemy = entry != nullptr && entry->team() != team;
  Character* attacker = entry != nullptr ? entry->character() : nullptr;
  const bool fixes = entry != nullptr && !enemy && repairs(attacker);
  if (!enemy && !fixes) return;
  if (mine()) {
    // Sending before applying keeps the messages in order: the hit goes out ahead of the death or
    // completion it may lead to.
    if (SentryMessages* rpc = gameObject().getComponent<SentryMessages>())
      rpc->SendTakeDamage(damage, otherCharacterID);
  }
  if (enemy) {
    hurt(damage, otherCharacterID, attacker);
  } else {
    // The dereference relies on repairs() having refused a null attacker.
    repair(damage, *attacker);
  }
}

void SentryHealth::hurt(float damage, int attackerID, const Character* attacker) {
  currentHealth -= damage;
  isTakeDamage = true;
  catchFire(attacker);
  if (MatchHooks* match = MatchHooks::of(world())) match->AddDamageGaven(attackerID, damage);
  // On a copy, health can fall below zero until the owner announces the death, so the bar is
  // clamped at 0.
  setBar(std::max(currentHealth, 0.0f) / static_cast<float>(maxHealth));
  trailing_ = true;
  if (currentHealth <= 0.0f && mine()) {
    currentHealth = 0.0f;
    Death(attackerID);
  }
}

void SentryHealth::repair(float amount, Character& by) {
  // Health rises first, so advanceBuild() judges the new value and the hit that reaches full
  // health can itself finish the sentry.
  UpHealth(amount);
  advanceBuild(by);
  SetFires(false);
  setBar(currentHealth / static_cast<float>(maxHealth));
}

bool SentryHealth::shown(int stage) const {
  const GameObject* o = stage >= 0 && stage < static_cast<int>(components.size())
                            ? components[static_cast<std::size_t>(stage)].get()
                            : nullptr;
  return o != nullptr && o->activeSelf();
}

void SentryHealth::show(int stage, bool on) {
  if (stage < 0 || stage >= static_cast<int>(components.size())) return;
  if (GameObject* o = components[static_cast<std::size_t>(stage)].get()) o->setActive(on);
}

int SentryHealth::stage() const {
  // Stages 1 to 5 stay shown together, so the search runs from the top. With none of them up the
  // answer is 0, whether or not the kit is visible.
  for (int s = kFinished; s > 0; --s) {
    if (shown(s)) return s;
  }
  return 0;
}

// One stage per hit at most, in order: the sentry is finished only by a hit at full
// health after every earlier stage is up.
bool SentryHealth::advanceBuild(Character& by) {
  // With a maxHealth of 200, a first hit that lifts health to 160 shows stage 1 only. Later hits,
  // with health still above 150, show 2, 3 and 4 in turn, and the last stage then waits for 200.
  const float max = static_cast<float>(maxHealth);
  if (currentHealth > 0.0f && !shown(1)) {
    show(0, false);
    show(1, true);
  } else if (currentHealth > 0.25f * max && !shown(2)) {
    show(2, true);
  } else if (currentHealth > 0.5f * max && !shown(3)) {
    show(3, true);
  } else if (currentHealth > 0.75f * max && !shown(4)) {
    show(4, true);
  } else if (currentHealth >= max && !shown(kFinished)) {
    complete(by);
  } else {
    return false;
  }
  return true;
}

// A client that joined after the build missed the wrench hits that raised it: it learns
// of the finished sentry from the buffered completion alone.
void SentryHealth::showFinished() {
  show(0, false);
  for (int s = 1; s <= kFinished; ++s) show(s, true);
  currentHealth = static_cast<float>(maxHealth);
  setBar(1.0f);
}

void SentryHealth::complete(Character& by) {
  show(kFinished, true);
  if (mine()) {
    if (SentryMessages* rpc = gameObject().getComponent<SentryMessages>()) rpc->SendBuildCompleted(by.playerID);
  }
  BuildCompleted(by);
}

// --- death

void SentryHealth::Death(int killerCharacterID) {
  // A repeated call must not send the message, trigger the animation or schedule the removal
  // again.
  if (death) return;
  if (mine()) {
    if (SentryMessages* rpc = gameObject().getComponent<SentryMessages>()) rpc->SendDeath(killerCharacterID);
  }
  currentHealth = 0.0f;
  death = true;
  Sentry* c = turretController.get();
  if (c != nullptr) {
    c->death = true;
    if (Animator* gun = c->gunAnimator.get()) gun->setTrigger("Death");
  }
  if (GameObject* head = HeadUI.get()) head->setActive(false);
  for (const Ref<Collider>& box : boxColliders) {
    if (Collider* b = box.get()) b->setEnabled(false);
  }
  // No kill is credited for a sentry: the board counts heroes.
  if (mine()) startRoutine(RemoveLater());
}

Routine SentryHealth::RemoveLater() {
  co_await Seconds(kRemoveAfter);
  RealtimeClient* net = world().system<RealtimeClient>();
  // In a room the object is removed through the network; if that is not possible or fails, it is
  // destroyed locally.
  if (net != nullptr && net->inRoom() && net->destroy(gameObject())) co_return;
  world().destroy(gameObject());
}

}  // namespace skirmish
