#include "modes/payload/bomb_cart_controller.h"

#include <algorithm>

#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "match/arena_manager.h"
#include "modes/payload/arena_payload_manager.h"
#include "modes/payload/track_follower.h"

namespace skirmish {

namespace {
constexpr std::size_t kExpectedHeroes = 16;

void addOnce(std::vector<Ref<Character>>& list, Character& hero) {
  if (std::none_of(list.begin(), list.end(), [&](const Ref<Character>& c) { return c.get() == &hero; })) {
    list.emplace_back(&hero);
  }
}
}  // namespace

void BombCartController::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("coasterfollowerAdv", coasterfollowerAdv, true);
  config.get("speedBase", speedBase);
  config.get("viewRadius", viewRadius);
  int mask = static_cast<int>(targetMask);
  config.get("targetMask", mask);
  targetMask = static_cast<LayerMask>(mask);
  if (!(viewRadius > 0.0f)) config.fail("viewRadius", "must be above 0");
}

// Still on every client from the load: a follower that ran from the scene's start would
// move the cart during the countdown and overwrite the pose the master sends.
void BombCartController::awake() {
  colliders_.reserve(kExpectedHeroes);
  blueTeam.reserve(kExpectedHeroes);
  redTeam.reserve(kExpectedHeroes);
  if (TrackFollower* track = coasterfollowerAdv.get()) {
    track->canMove = false;
    track->speedFactor = 0.0f;
  }
}

void BombCartController::start() { startRoutine(ScanEvery()); }

Routine BombCartController::ScanEvery() {
  for (;;) {
    co_await Seconds(kScanSeconds);
    Scan();
  }
}

void BombCartController::Scan() {
  const ArenaManager* arena = ArenaManager::instan(world());
  const ArenaPayloadManager* payload = ArenaPayloadManager::instan(world());
  TrackFollower* track = coasterfollowerAdv.get();
  if (arena == nullptr || track == nullptr || !arena->isMaster()) return;
  if (payload != nullptr && payload->deployed) return;
  blueTeam.clear();
  redTeam.clear();
  // Out of time, the cart stays where the clock left it.
  if (arena->endGame) {
    track->speedFactor = 0.0f;
    return;
  }
  if (const PhysicsWorld* physics = world().system<PhysicsWorld>()) {
    physics->overlapSphere(transform().position(), viewRadius, colliders_, targetMask);
  }
  for (Collider* collider : colliders_) {
    // A hero's parts (its hit box) carry no Character of their own; its root does.
    Character* hero = collider->gameObject().getComponent<Character>();
    if (hero == nullptr || hero->death) continue;
    if (const HealthController* health = hero->healthController.get(); health != nullptr && health->hided) continue;
    if (hero->team == kTeamRed) addOnce(redTeam, *hero);
    if (hero->team == kTeamBlue) addOnce(blueTeam, *hero);
  }
  setSpeed();
}

void BombCartController::setSpeed() {
  TrackFollower* track = coasterfollowerAdv.get();
  if (track == nullptr) return;
  const int pushers = std::min(static_cast<int>(blueTeam.size()), kMostPushers);
  track->speedFactor = redTeam.empty() ? speedBase * static_cast<float>(pushers) : 0.0f;
}

}  // namespace skirmish
