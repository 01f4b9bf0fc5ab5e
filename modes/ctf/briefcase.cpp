/*
 * Moves one briefcase between three states: at home, carried and on the ground. On the master, a
 * trigger contact runs through tryGrab to grab and then a message; on the other clients that
 * message reaches the same grab through PickupBy. Once a frame, update either follows the carrier
 * or counts the time on the ground. The carrier's HeroController keeps its own record of what he
 * holds, and it must agree with `state` and `hoilder`, so releaseHolders clears old records before
 * a pickup by message and before going home.
 */
#include "modes/ctf/briefcase.h"

#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "match/arena_messages.h"
#include "modes/ctf/arena_ctf_controller.h"
#include "modes/ctf/home_zone.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
constexpr float kRestHeight = 0.28f;
constexpr float kGroundSearch = 10.0f;
// The search starts this far above the carrier's feet: a ray from feet that stand on the
// ground starts inside its collision margin and finds the feet, not the floor.
constexpr float kSearchAbove = 1.0f;

// Without a match object this is false, so nothing can be grabbed outside a match.
bool battleRuns(World& world) {
  const MatchHooks* match = MatchHooks::of(world);
  return match != nullptr && match->battleStarted() && !match->matchEnded();
}
}  // namespace

void Briefcase::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("team", team);
  if (!isPlayableTeam(team)) config.fail("team", "must be 0 or 1");
  config.get("timeBack", timeBack);
  config.object("visual", visual);
  int mask = static_cast<int>(layerMask);
  config.get("layerMask", mask);
  layerMask = static_cast<LayerMask>(mask);
}

void Briefcase::awake() {
  view_ = gameObject().getComponent<NetworkView>();
  // Held messages arrive in the first frame, before start: the handlers go in now.
  if (NetworkView* v = view_.get()) registerMessages(*v);
}

void Briefcase::start() {
  state = kAtHome;
  // Measured from the parent the briefcase has in the scene. BackToHome applies it under the home
  // zone's parent, so the place matches only if both share that parent.
  defaultLocalPos = transform().localPosition();
  if (!masterClient()) return;
  if (ArenaCTFController* arena = ArenaCTFController::instan(world())) arena->SetValiState(team, kAtHome);
}

bool Briefcase::masterClient() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->isMaster();
}

void Briefcase::update() {
  if (state == kCarried) {
    if (const Character* carrier = hoilder.get()) {
      // The position is copied, not parented, so when the carrier is gone the briefcase still
      // stands at his last copied place, and Drop starts from there.
      transform().setPosition(carrier->transform().position());
    } else {
      Drop();
    }
    return;
  }
  // With timeBack 35, a client that is not the master counts to 35 and then holds; the briefcase
  // stays on the ground there until the master's message sends it home.
  if (state != kOnGround || timeCount >= timeBack) return;
  timeCount += world().time().deltaTime;
  if (timeCount >= timeBack && masterClient()) {
    BackToHome();
    SendBackHome();
  }
}

// Runs on enter and on stay, so a hero already inside when the battle starts, or when the
// briefcase falls beside him, can take it without stepping out first.
void Briefcase::tryGrab(Collider& other) {
  if (state == kCarried || !masterClient() || !other.gameObject().compareTag("Player")) return;
  // The trigger's own size does not decide: a hero 3.4 away passes, one at exactly 3.5 does not.
  if (glm::distance(transform().position(), other.transform().position()) >= kGrabDistance) return;
  Character* hero = other.gameObject().getComponent<Character>();
  if (hero == nullptr || hero->team == team || hero->death || !battleRuns(world())) return;
  grab(*hero);
  SendPickupValie(hero->playerID);
}

// The caller makes sure nobody else holds it: tryGrab refuses a carried briefcase, PickupBy
// releases the holders first. A hero without a controller still becomes `hoilder`.
void Briefcase::grab(Character& hero) {
  if (HeroController* control = hero.characterController.get()) control->PickupValies(*this);
  state = kCarried;
  hoilder = hero;
  ++grabs_;
  showState(kCarried);
  if (GameObject* v = visual.get()) v->setActive(false);
}

void Briefcase::PickupBy(int playerID) {
  const RosterHooks* roster = RosterHooks::of(world());
  const RosterEntry* entry = roster != nullptr ? roster->entry(playerID) : nullptr;
  if (entry == nullptr) {
    world().log().warn("RPC_PickupVali for player {} dropped: not on the roster", playerID);
    return;
  }
  // A grab that overtook another's death or drop: that carrier lets go first.
  releaseHolders();
  Character* hero = entry->character();
  if (hero == nullptr) {
    // He left before the word came: as on the master, it lies where it is.
    if (state != kOnGround) Drop();
    return;
  }
  grab(*hero);
  if (!hero->death) return;
  // His death reached us before the master's grab: drop it at the body, as the master did.
  transform().setPosition(hero->transform().position());
  if (HeroController* control = hero->characterController.get()) control->DropVali();
  // Skipped if DropVali already led to Drop; otherwise, as for a hero without a controller, the
  // briefcase is laid down here.
  if (state == kCarried) Drop();
}

void Briefcase::Drop() {
  state = kOnGround;
  showState(kOnGround);
  // Read while the briefcase may still have a parent, and written back as a world position once it
  // is free.
  const Vec3 at = transform().position();
  float y = kRestHeight;
  if (const PhysicsWorld* physics = world().system<PhysicsWorld>()) {
    RaycastHit hit;
    // With the briefcase at y 5 the ray starts at 6 and is 11 long, so it reaches down to -5. A
    // floor hit at 4.9 gives y 5.18; a miss leaves 0.28.
    if (physics->raycast(at + Vec3(0.0f, kSearchAbove, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit,
                         kGroundSearch + kSearchAbove, layerMask)) {
      y = hit.point.y + kRestHeight;
    }
  }
  hoilder = Ref<Character>();
  if (GameObject* v = visual.get()) v->setActive(true);
  transform().setParent(nullptr);
  transform().setPosition(Vec3(at.x, y, at.z));
  // A drop starts the full wait again: 20 seconds on the ground before a grab do not count after
  // the next drop.
  timeCount = 0.0f;
}

void Briefcase::BackToHome() {
  releaseHolders();
  hoilder = Ref<Character>();
  state = kAtHome;
  ArenaCTFController* arena = ArenaCTFController::instan(world());
  if (arena != nullptr) arena->SetValiState(team, kAtHome);
  const HomeZone* home = arena != nullptr ? arena->home(team) : nullptr;
  // The parent goes first because the local position and rotation set below are measured from it.
  // Without a home zone the current parent stays.
  if (home != nullptr) transform().setParent(home->transform().parent(), false);
  transform().setLocalPosition(defaultLocalPos);
  transform().setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (GameObject* v = visual.get()) v->setActive(true);
}

// Searches the whole roster instead of trusting `hoilder`, since a controller may still hold this
// briefcase after `hoilder` was cleared or changed. Comparing valiHold with this one leaves the
// carrier of the other briefcase alone.
void Briefcase::releaseHolders() {
  const RosterHooks* roster = RosterHooks::of(world());
  if (roster == nullptr) return;
  for (const RosterEntry& e : roster->characters()) {
    Character* hero = e.character();
    HeroController* control = hero != nullptr ? hero->characterController.get() : nullptr;
    if (control != nullptr && control->isHoldVali && control->valiHold.get() == this) control->ValiBackHome();
  }
}

void Briefcase::showState(int newState) {
  if (ArenaCTFController* arena = ArenaCTFController::instan(world())) arena->ShowValiState(team, newState);
}

void Briefcase::SendPickupValie(int playerID) {
  NetworkView* v = view_.get();
  if (v == nullptr) return;
  if (Status s = v->rpc("RPC_PickupVali", MessageTarget::Others, playerID); !s) {
    world().log().warn("RPC_PickupVali not sent: {}", s.error());
  }
}

void Briefcase::SendBackHome() {
  NetworkView* v = view_.get();
  if (v == nullptr) return;
  if (Status s = v->rpc("RPC_ValieBackHome", MessageTarget::Others); !s) {
    world().log().warn("RPC_ValieBackHome not sent: {}", s.error());
  }
}

void Briefcase::registerMessages(NetworkView& v) {
  v.handle<int>(*this, "RPC_PickupVali", [this](int playerID, const MessageInfo& info) {
    if (sentByMaster(world(), "RPC_PickupVali", info)) PickupBy(playerID);
  });
  v.handle<>(*this, "RPC_ValieBackHome", [this](const MessageInfo& info) {
    if (sentByMaster(world(), "RPC_ValieBackHome", info)) BackToHome();
  });
}

}  // namespace skirmish
