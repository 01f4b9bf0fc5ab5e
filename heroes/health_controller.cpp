/*
 * Holds a hero's health and runs the cycle of hit, death, countdown and respawn. TakeHit() leads
 * to TakeDamage(), which on the owner calls Death() at zero health; Death() starts WaitRespawn(),
 * which ends in Respawn(). Death is recorded both here and on the Character, and the two flags are
 * set and cleared together in Death() and Respawn(). Hits move the main bar at once and healing
 * raises it later, with fixedUpdate() running both effects from trailing_ and healing_. Routines
 * can outlive what they refer to, so references are fetched and tested again at each use.
 */
#include "heroes/health_controller.h"

#include <algorithm>
#include <cmath>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/damage_receiver.h"
#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
constexpr float kFireSeconds = 5.0f;
// Used for the burn on a hit. Death() tests the plain numbers 1 and 3 for the fires of a corpse,
// so changing this value alone does not change that test.
constexpr int kFireDamageType = 3;
constexpr int kImpostorRespawnSeconds = 5;
// Compared with whole seconds already counted. The text goes when the count exceeds 4, so after
// the fifth one-second wait; with the Impostor length of 5 that is the last tick.
constexpr int kKilledByShownSeconds = 4;
constexpr float kRobotFirstWait = 1.0f;
constexpr float kRobotRecheck = 0.5f;

// A bot comes back holding its second weapon, the Heavy and the Scout their first.
int botWeapon(const Character& hero) { return hero.is(HeroId::Heavy) || hero.is(HeroId::Scout) ? 0 : 1; }

// Returns the first image with this name in the order the engine lists them, or null, in which
// case the matching bar part is skipped wherever it is used.
ui::Image* imageBelow(GameObject& root, std::string_view name) {
  std::vector<ui::Image*> images;
  root.getComponentsInChildren<ui::Image>(images, true);
  for (ui::Image* i : images) {
    if (i->gameObject().name() == name) return i;
  }
  return nullptr;
}
}  // namespace

void HealthController::configure(ConfigReader& config) {
  Component::configure(config);
  int hp = maxHealth;
  config.get("maxHealth", hp);
  // Clamped before narrowing to 16 bits: 70000 becomes 65535 instead of wrapping to 4464. The
  // lower limit of 1 matters because the bar fractions divide by this value.
  maxHealth = static_cast<std::uint16_t>(std::clamp(hp, 1, 65535));
  config.object("HeadUI", HeadUI);
  config.get("effectSpeed", effectSpeed);
  config.objects("fires", fires);
  config.object("ghost", ghost);
}

void HealthController::awake() {
  character = gameObject().getComponent<Character>();
  // Bound here, not at start: a sentry set up in its first frame fills its bar at once.
  if (GameObject* head = HeadUI.get()) SetUIOnHealth(*head);
}

void HealthController::start() {
  // Always: a hero whose display came first still respawns where it started.
  defaltPos_ = transform().position();
}

bool HealthController::dead() const {
  // A hero's record is the one the match end marks; other healths keep their own flag.
  const Character* c = character.get();
  return c != nullptr ? c->death : death;
}

bool HealthController::endedAlive() const {
  const MatchHooks* match = MatchHooks::of(world());
  // Reads this component's own flag on purpose, not dead(). At the match end the hero's record may
  // be marked dead while this flag stays false, and that difference tells a survivor from a hero
  // who really died.
  return !death && match != nullptr && match->matchEnded();
}

PlayerId HealthController::playerID() const {
  const Character* c = character.get();
  return c != nullptr ? c->playerID : kNoPlayer;
}

void HealthController::noteIgnoredAfterEnd(const IgnoredEvent& event) {
  if (MatchHooks* match = MatchHooks::of(world())) match->IgnoredAfterEnd(event);
}

bool HealthController::owner() const {
  const Character* c = character.get();
  // Without a Character there is nobody else to decide, so such a health acts as its own owner.
  return c == nullptr || c->isMine();
}

bool HealthController::localPlayer() const {
  const Character* c = character.get();
  return c != nullptr && c->gUIController;
}

void HealthController::SetUIOnHealth(GameObject& display) {
  uIOnHealth_ = display;
  fillHealth = imageBelow(display, "Fill");
  effectDownHealth = imageBelow(display, "FillDown");
  effectUpHealth = imageBelow(display, "FillUp");
}

void HealthController::StartRun() {
  if (const Character* c = character.get()) {
    // TakeDamage() compares the attacker's team with this copy, so the team has to be taken over
    // before hits are judged.
    team = c->team;
    if (const CharacterStat* stat = c->characterStat.get()) maxHealth = stat->maxHealth;
  }
  currentHealth = maxHealth;
  setBar(1.0f);
  // The trailing bar starts full and the heal bar empty, matching a full main bar with no effect
  // running.
  if (ui::Image* down = effectDownHealth.get()) down->setFillAmount(1.0f);
  if (ui::Image* up = effectUpHealth.get()) up->setFillAmount(0.0f);
}

void HealthController::setBar(float fraction) {
  if (ui::Image* fill = fillHealth.get()) fill->setFillAmount(fraction);
}

void HealthController::SetReceiving(bool on) {
  const Character* c = character.get();
  if (c == nullptr || !owner()) return;
  // Switches the receiver's whole object, and only on the owning client; elsewhere the call
  // returns above.
  if (skirmish::DamageReceiver* receiver = c->takeDamage.get()) receiver->gameObject().setActive(on);
}

void HealthController::TakeHit(const Damage& damage) { TakeDamage(damage.damage, damage.attackerID()); }

void HealthController::TakeDamage(float damage, int otherCharacterID) {
  if (dead()) {
    if (endedAlive()) noteIgnoredAfterEnd({"hit", playerID(), otherCharacterID, damage});
    return;
  }
  const RosterHooks* roster = RosterHooks::of(world());
  const RosterEntry* attacker = roster != nullptr ? roster->entry(otherCharacterID) : nullptr;
  // A hit needs an attacker still on the roster and on another team. Friendly fire and hits from
  // someone who has left stop here, before anything is sent or credited.
  if (attacker == nullptr || attacker->team() == team) return;
  Character* hero = character.get();
  if (owner() && hero != nullptr) {
    // Sent before the loss is applied, so the hit goes out ahead of the death message that the
    // same hit may cause below.
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendTakeDamage(damage, otherCharacterID);
  }
  currentHealth -= damage;
  isTakeDamage = true;
  catchFire(attacker->character());
  if (hero != nullptr) {
    // A hit also ends an ultimate in progress.
    if (HeroController* control = hero->characterController.get()) control->FinishUltimate();
  }
  if (MatchHooks* match = MatchHooks::of(world())) match->AddDamageGaven(otherCharacterID, damage);
  // Only the owner resets health to zero below, so on a copy it can go negative. With 30 of 100
  // left, a hit of 45 gives -15, and the bar must show 0.
  setBar(std::max(currentHealth, 0.0f) / static_cast<float>(maxHealth));
  trailing_ = true;
  // A copy does not decide the death itself, even when its own number reaches zero; it stays alive
  // until Death() is called on it.
  if (owner() && currentHealth <= 0.0f) {
    currentHealth = 0.0f;
    Death(otherCharacterID);
  }
}

void HealthController::catchFire(const Character* attacker) {
  // The empty-list test also protects the random pick below, which needs at least one entry.
  if (attacker == nullptr || attacker->damageType != kFireDamageType || activeFire || fires.empty()) return;
  activeFire = true;
  // The upper bound is exclusive: three fires give an index of 0, 1 or 2.
  const int pick = world().random().range(0, static_cast<int>(fires.size()));
  startRoutine(FireFor(fires[static_cast<std::size_t>(pick)]));
}

// The reference is taken by value because the routine goes on after catchFire() has returned.
Routine HealthController::FireFor(Ref<GameObject> fire) {
  if (GameObject* f = fire.get()) f->setActive(true);
  co_await Seconds(kFireSeconds);
  activeFire = false;
  // A hero who died while burning keeps this effect on the body; Respawn() puts out all the fires
  // together.
  if (death) co_return;
  if (GameObject* f = fire.get()) f->setActive(false);
}

void HealthController::SetFires(bool state) {
  for (const Ref<GameObject>& f : fires) {
    if (GameObject* o = f.get()) o->setActive(state);
  }
  // Keeps catchFire() from starting another burn while all the effects are lit.
  activeFire = state;
}

void HealthController::Death(int killerCharacterID) {
  // A corpse falling into the kill zone does not die twice, nor a hero after the match end.
  if (isGhost || dead()) {
    // A ghost's second death is dropped without a note; only a hero who was alive at the match end
    // is reported.
    if (!isGhost && endedAlive()) noteIgnoredAfterEnd({"death", playerID(), killerCharacterID, 0.0f});
    return;
  }
  Character* hero = character.get();
  MatchHooks* match = MatchHooks::of(world());
  if (owner() && hero != nullptr) {
    // Goes out before the local state changes and ahead of the respawn-wait message at the end, so
    // the death is sent first.
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendDeath(killerCharacterID);
    SetReceiving(false);
  }
  // Set before the calls below because they depend on it. Ending a dance tries to return to first
  // person, and SwitchFPS() refuses only because the hero already counts as dead.
  death = true;
  if (hero != nullptr) hero->death = true;
  // Marked at death, not at respawn, so WaitRespawn() leaves the body hidden and a second Death()
  // is ignored. Nothing in this class clears it again.
  if (arenaPlays(world(), GameMode::Impostor)) isGhost = true;
  if (match != nullptr && hero != nullptr) match->AddKilled(hero->playerID, killerCharacterID);
  const RosterHooks* roster = RosterHooks::of(world());
  const RosterEntry* killerEntry = roster != nullptr ? roster->entry(killerCharacterID) : nullptr;
  Character* killer = killerEntry != nullptr ? killerEntry->character() : nullptr;
  // A killer that left dies in our records as it was: its last identity names the kind.
  const int deathType = killerEntry != nullptr ? killerEntry->damageType() : 0;
  // Before the view changes, so the arms in use let go of the trigger too.
  CharacterMovement* movement = hero != nullptr ? hero->characterMovement.get() : nullptr;
  if (movement != nullptr) movement->EndShoot();
  if (HeroController* control = hero != nullptr ? hero->characterController.get() : nullptr) {
    control->CancelDance();
    // Must run while isHoldVali is still set. Respawn() only wipes the holder's state and does not
    // tell the briefcase that it was dropped.
    if (arenaPlays(world(), GameMode::CaptureTheFlag)) control->DropVali();
  }
  if (hero != nullptr) {
    if (hero->isBot) {
      // A bot loses its body collider, while a player's hero has its controller disabled;
      // Respawn() undoes the same choice.
      if (Collider* body = hero->capsuleCollider.get()) body->setEnabled(false);
    } else if (HeroController* controller = hero->characterController.get()) {
      controller->setEnabled(false);
    }
  }
  if (deathType == 1 || deathType == 3) SetFires(true);
  // Third person first, so the body shows and plays the death, not the arms.
  if (localPlayer()) {
    if (killerEntry != nullptr) showKilledBy(killerCharacterID);
    // Leaving first person also closes a Sniper's scope.
    if (HeroController* control = hero->characterController.get()) control->SwitchTPS();
  } else if (GameObject* head = HeadUI.get()) {
    // For other players' heroes the overhead bar disappears with the death.
    head->setActive(false);
  }
  if (movement != nullptr) movement->Death(deathType);
  if (killer != nullptr) killer->PlayAudioRandom();
  if (hero != nullptr) {
    if (AudioSource* voice = hero->audioSource.get()) voice->stop();
  }
  // Only the owner starts its countdown from here, after telling the others to start theirs.
  if (owner() && hero != nullptr) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendStartWaitRespawn();
    StartWaitRespawn();
  }
}

void HealthController::showKilledBy(int killerID) {
  const RosterHooks* roster = RosterHooks::of(world());
  const RosterEntry* e = roster != nullptr ? roster->entry(killerID) : nullptr;
  const Character* hero = character.get();
  const HudHooks* gui = hero != nullptr ? hero->gUIController.get() : nullptr;
  ui::Text* text = gui != nullptr ? gui->killedText() : nullptr;
  // The killer's roster entry supplies both names, so without it no text is shown.
  if (e == nullptr || text == nullptr) return;
  text->setText("Killed by " + e->characterName() + " (" + e->heroName() + ")");
  text->gameObject().setActive(true);
}

void HealthController::StartWaitRespawn() {
  // A second countdown running beside the first would count the shared timeRespawn_ down twice as
  // fast and respawn the hero twice.
  stopRoutine(countdown_);
  countdown_ = startRoutine(WaitRespawn());
}

void HealthController::showDeathMark(bool on) {
  const Character* hero = character.get();
  const HudHooks* gui = HudHooks::of(world());
  if (hero == nullptr || gui == nullptr) return;
  if (GameObject* mark = gui->hideAvatar(hero->indexInGui)) mark->setActive(on);
}

void HealthController::writePanel(int seconds) {
  const Character* hero = character.get();
  const HudHooks* gui = HudHooks::of(world());
  if (hero == nullptr || gui == nullptr) return;
  if (ui::Text* t = gui->txtTimeLeft(hero->indexInGui)) t->setText(std::to_string(seconds));
}

HudHooks* HealthController::hud() const {
  const Character* hero = character.get();
  return hero != nullptr ? hero->gUIController.get() : nullptr;
}

void HealthController::writeRespawnText() {
  const HudHooks* gui = hud();
  if (ui::Text* text = gui != nullptr ? gui->respawnText() : nullptr) {
    text->setText("Respawn in " + std::to_string(timeRespawn_) + "s");
  }
}

void HealthController::showRespawnText(bool on) {
  const HudHooks* gui = hud();
  if (ui::Text* text = gui != nullptr ? gui->respawnText() : nullptr) text->gameObject().setActive(on);
}

void HealthController::showModel(bool on) {
  const Character* hero = character.get();
  if (GameObject* model = hero != nullptr ? hero->TPS.get() : nullptr) model->setActive(on);
}

// Everything it touches is fetched again after each wait: the hero or the HUD may be gone.
Routine HealthController::WaitRespawn() {
  const Character* hero = character.get();
  if (hero != nullptr && hero->isROBOT) {
    // Robots come back only while the robot-wave timeline lets them.
    co_await Seconds(kRobotFirstWait);
    // The body stays visible for the first second, then is hidden until the wave allows a return.
    showModel(false);
    for (;;) {
      const MatchHooks* match = MatchHooks::of(world());
      if (match != nullptr && match->robotsMayRespawn()) break;
      // Asks again every half second. The match is looked up on each round, and while there is
      // none the robot keeps waiting.
      co_await Seconds(kRobotRecheck);
    }
    showModel(true);
    if (owner()) Respawn();
    co_return;
  }
  showDeathMark(true);
  const MatchHooks* match = MatchHooks::of(world());
  // Impostor uses its own fixed length; other modes ask the match, and 10 seconds apply when there
  // is none.
  const int length = arenaPlays(world(), GameMode::Impostor) ? kImpostorRespawnSeconds
                                                             : (match != nullptr ? match->respawnSeconds() : 10);
  timeRespawn_ = length;
  writePanel(timeRespawn_);
  writeRespawnText();
  showRespawnText(true);
  while (timeRespawn_ > 0) {
    // Lowered before the wait and written after it, so each number stays up for a full second. A
    // length of 3 shows 3, 2 and 1 for a second each, then writes 0 and respawns.
    --timeRespawn_;
    co_await Seconds(1.0f);
    MatchHooks* now = MatchHooks::of(world());
    // The match end stops the routine here, so Respawn() is not reached.
    if (now == nullptr || now->matchEnded()) co_return;
    writePanel(timeRespawn_);
    writeRespawnText();
    const HudHooks* gui = hud();
    ui::Text* killed = gui != nullptr ? gui->killedText() : nullptr;
    // Tested on each tick but acts only while the text is active, so the two calls below run once
    // per showing.
    if (length - timeRespawn_ > kKilledByShownSeconds && killed != nullptr && killed->gameObject().activeSelf()) {
      now->GetTeamMate();
      killed->gameObject().setActive(false);
    }
  }
  showRespawnText(false);
  // Brings back the body of another player's hero before its respawn is handled. Ghosts are left
  // out, and the death test skips a hero who has already respawned by then.
  if (!localPlayer() && death && !isGhost) showModel(true);
  // A copy ends its countdown here without respawning, since the owner's message decides that.
  if (owner()) Respawn();
}

void HealthController::Respawn() {
  const MatchHooks* match = MatchHooks::of(world());
  // Checked again because the call can also come from outside the countdown; after the match end
  // nobody comes back.
  if (match == nullptr || match->matchEnded()) return;
  Character* hero = character.get();
  if (owner() && hero != nullptr) {
    if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendRespawn();
    SetReceiving(true);
  }
  // Both flags must be cleared before the view change further down, because SwitchFPS() does
  // nothing for a hero still counted as dead.
  death = false;
  if (hero != nullptr) hero->death = false;
  if (arenaPlays(world(), GameMode::Impostor)) becomeGhost();
  showDeathMark(false);
  HeroController* control = hero != nullptr ? hero->characterController.get() : nullptr;
  if (hero != nullptr) {
    if (hero->isBot) {
      if (Collider* body = hero->capsuleCollider.get()) body->setEnabled(true);
    } else if (control != nullptr) {
      control->setEnabled(true);
    }
  }
  CharacterMovement* movement = hero != nullptr ? hero->characterMovement.get() : nullptr;
  if (movement != nullptr) movement->Respawn();
  if (!localPlayer()) {
    // In Impostor the hero has just become a ghost, and becomeGhost() has hidden this bar.
    if (!arenaPlays(world(), GameMode::Impostor)) {
      if (GameObject* head = HeadUI.get()) head->setActive(true);
    }
    if (control != nullptr && !hero->isROBOT) {
      // Selecting the current weapon again is not wasted: SwitchWeapon() shows its objects and
      // sets the body's animator for it.
      control->SwitchWeapon(hero->isBot ? botWeapon(*hero) : control->currentWeapon);
    }
  } else if (control != nullptr) {
    control->SwitchFPS();
  }
  // Puts out both the fires lit by Death() and a burn whose own timer left it on the body.
  SetFires(false);
  // Returns a player's hero to the position stored in start(); bots are not moved here.
  if (hero != nullptr && !hero->isBot) transform().setPosition(defaltPos_);
  if (control != nullptr) {
    if (GameObject* held = control->weapon.get()) held->setActive(true);
  }
  if (hero != nullptr) hero->PlayAudioRandom();
  // Goes through healing instead of setting the bar, so the fill climbs back under fixedUpdate().
  // The cap makes the sum come out right for a hero who died with health left: 40 + 100 still
  // gives 100.
  UpHealth(static_cast<float>(maxHealth));
  const CharacterStat* stat = hero != nullptr ? hero->characterStat.get() : nullptr;
  // Restores the hero's base speed, whatever changed it before the death.
  if (movement != nullptr && stat != nullptr) movement->UpdateSpeed(stat->speed);
  if (control != nullptr) forgetBriefcase(*control);
}

// Whatever the mode: only capture the flag hands out briefcases, and death dropped it.
void HealthController::forgetBriefcase(HeroController& control) {
  // Clears the fields directly. DropVali() would also call Drop() on the briefcase, which may
  // already be in someone else's hands.
  control.isHoldVali = false;
  control.valiHold = Ref<BriefcaseHooks>();
  for (const Ref<GameObject>& visual : control.valiVisuals) {
    if (GameObject* v = visual.get()) v->setActive(false);
  }
}

void HealthController::becomeGhost() {
  isGhost = true;
  Character* hero = character.get();
  const MatchHooks* match = MatchHooks::of(world());
  const Character* local = match != nullptr ? match->localHero() : nullptr;
  const HealthController* localHealth = local != nullptr ? local->healthController.get() : nullptr;
  // Only the player who has just become a ghost starts seeing the other ghosts.
  const RosterHooks* roster = RosterHooks::of(world());
  if (localPlayer() && roster != nullptr) {
    for (const RosterEntry& e : roster->characters()) {
      const Character* other = e.character();
      HealthController* h = other != nullptr ? other->healthController.get() : nullptr;
      // Skips this hero and anyone still alive; the rest swap their overhead bar for the ghost
      // model.
      if (h == nullptr || h == this || !h->isGhost) continue;
      if (GameObject* g = h->ghost.get()) g->setActive(true);
      if (GameObject* head = h->HeadUI.get()) head->setActive(false);
    }
  }
  if (hero != nullptr) {
    if (GameObject* model = hero->TPS.get()) model->setActive(false);
  }
  // The other direction: a hero who has just turned shows its ghost only to a local player who is
  // a ghost already. A living player sees neither body nor ghost.
  if (!localPlayer() && localHealth != nullptr && localHealth->isGhost) {
    if (GameObject* g = ghost.get()) g->setActive(true);
  }
  if (GameObject* head = HeadUI.get()) head->setActive(false);
}

void HealthController::UpHealth(float healthAdd) {
  // Refuses infinite and not-a-number amounts, which would stick in currentHealth, and negative
  // ones, which would be damage without an attacker.
  if (!std::isfinite(healthAdd) || healthAdd < 0.0f) return;
  currentHealth = std::min(currentHealth + healthAdd, static_cast<float>(maxHealth));
  // The heal bar jumps to the new level at once, and the main fill then climbs up to it in
  // fixedUpdate().
  if (ui::Image* up = effectUpHealth.get()) up->setFillAmount(currentHealth / static_cast<float>(maxHealth));
  healing_ = true;
}

void HealthController::MedicUpHealth() {
  if (currentHealth >= maxHealth) return;
  // Adds 0.6 per call and moves the main bar directly, since steps this small need no effect.
  currentHealth = std::min(currentHealth + 0.6f, static_cast<float>(maxHealth));
  setBar(currentHealth / static_cast<float>(maxHealth));
}

// Sets an absolute value instead of adding to it. A value of zero empties the bar but does not
// call Death().
void HealthController::UpdateHealth(float currHealth) {
  if (!std::isfinite(currHealth)) return;
  currentHealth = std::clamp(currHealth, 0.0f, static_cast<float>(maxHealth));
  setBar(currentHealth / static_cast<float>(maxHealth));
}

void HealthController::fixedUpdate() {
  ui::Image* fill = fillHealth.get();
  if (fill == nullptr) return;
  if (trailing_) {
    if (ui::Image* down = effectDownHealth.get()) {
      if (down->fillAmount() > fill->fillAmount()) {
        // Moves by effectSpeed per physics step without passing the main fill. At 0.005, a drop
        // from 1.0 to 0.7 takes about 60 steps.
        down->setFillAmount(std::max(down->fillAmount() - effectSpeed, fill->fillAmount()));
      } else {
        down->setFillAmount(fill->fillAmount());
        trailing_ = false;
      }
    } else {
      trailing_ = false;
    }
  }
  if (healing_) {
    const float target = currentHealth / static_cast<float>(maxHealth);
    // Climbs at twice the trailing speed. While isTakeDamage is set there is no climb, and the
    // fill goes straight to the target below.
    if (fill->fillAmount() < target && !isTakeDamage) {
      fill->setFillAmount(std::min(fill->fillAmount() + 2.0f * effectSpeed, target));
      // Leaves healing_ set so the next step continues the climb.
      return;
    }
    fill->setFillAmount(target);
    // Lines the trailing bar up with the healed level; left lower, it would be out of step when
    // the next hit starts it falling.
    if (ui::Image* down = effectDownHealth.get()) down->setFillAmount(target);
    if (ui::Image* up = effectUpHealth.get()) up->setFillAmount(0.0f);
    healing_ = false;
  }
}

}  // namespace skirmish
