/*
 * Runs the payload match from the cart's start to its explosion. StartBattle frees the cart on the
 * master, whose checkDeploy then measures the cart's distance to the target once a frame. Deploy
 * ends the match there and sends the word; on the other clients OnDeployMessage leads to the same
 * Deploy. A routine then waits, sets off the explosion and starts the result. `deployed` and the
 * arena's `endGame` are the shared guards that let a match be decided once.
 */
#include "modes/payload/arena_payload_manager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "heroes/character.h"
#include "match/arena_manager.h"
#include "match/arena_messages.h"
#include "modes/payload/track_follower.h"
#include "platform/realtime.h"

namespace skirmish {

void ArenaPayloadManager::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("coasterfollowerAdv", coasterfollowerAdv, true);
  config.object("bomb", bomb, true);
  config.object("targetBomb", targetBomb, true);
  config.templ("Expolosion", Expolosion);
  config.object("direcValies", direcValies);
  config.object("camDeploy", camDeploy);
  config.get("teamWin", teamWin);
  const TrackFollower* track = coasterfollowerAdv.get();
  const GameObject* target = targetBomb.get();
  // Without both of them there is no distance to measure.
  if (track == nullptr || target == nullptr) return;
  if (track->pointCount() == 0) {
    // Without pieces it has not read its settings yet; with them its own check failed.
    if (track->fragments.empty()) {
      config.fail("coasterfollowerAdv", "has no track yet: the cart goes before the match in the file");
    }
  } else if (track->distanceBeforeEnd(target->transform().position()) > kDeployDistance) {
    config.fail("targetBomb", "is over 10 units from the track before its end: the cart could never deploy");
  }
}

void ArenaPayloadManager::awake() {
  ModeHooks::awake();
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  // Held messages arrive in the first frame, before any start call.
  if (NetworkView* view = gameObject().getComponent<NetworkView>()) {
    view->handle<>(*this, "RPC_DeployPayload", [this](const MessageInfo& info) {
      const ArenaMessages* messages = ArenaMessages::instance(world());
      // Without ArenaMessages the sender cannot be checked, and the message is dropped.
      if (messages != nullptr && messages->fromMaster("RPC_DeployPayload", info)) OnDeployMessage();
    });
  } else {
    world().log().error("ArenaPayloadManager on '{}' has no network view: no deploy reaches it", gameObject().name());
  }
}

void ArenaPayloadManager::onDestroy() {
  ModeHooks::onDestroy();
  world().releaseSingleton(*this);
}

void ArenaPayloadManager::StartBattle() {
  const ArenaManager* arena = ArenaManager::instan(world());
  TrackFollower* track = coasterfollowerAdv.get();
  // The other clients leave their follower still and receive the cart's pose instead; two movers
  // would pull it apart.
  if (arena != nullptr && track != nullptr && arena->isMaster()) track->canMove = true;
}

void ArenaPayloadManager::update() {
  if (const ArenaManager* arena = ArenaManager::instan(world())) checkDeploy(*arena);
  pointCompass();
}

void ArenaPayloadManager::checkDeploy(const ArenaManager& arena) {
  if (deployed || !arena.isMaster() || !arena.startedGame || arena.endGame) return;
  const GameObject* cart = bomb.get();
  const GameObject* target = targetBomb.get();
  if (cart == nullptr || target == nullptr) return;
  // A straight line that includes height; a cart at exactly the limit deploys.
  if (glm::distance(cart->transform().position(), target->transform().position()) > kDeployDistance) return;
  // Set here and not in Deploy, because the follower moves the cart on the master alone.
  if (TrackFollower* track = coasterfollowerAdv.get()) track->speedFactor = kDeployingSpeed;
  Deploy();
}

// A message that comes after this client has already ended the match changes nothing, so a result
// once reached here stands.
void ArenaPayloadManager::OnDeployMessage() {
  const ArenaManager* arena = ArenaManager::instan(world());
  if (deployed || arena == nullptr || arena->endGame) {
    world().log().info("RPC_DeployPayload ignored: {}", deployed ? "already deployed" : "the match has ended");
    return;
  }
  Deploy();
}

void ArenaPayloadManager::Deploy() {
  ArenaManager* arena = ArenaManager::instan(world());
  // Checked again because checkDeploy comes here directly, without passing through
  // OnDeployMessage.
  if (deployed || arena == nullptr || arena->endGame) return;
  // Only the master sends, so a client that deploys on a message does not echo it.
  if (arena->isMaster()) {
    if (ArenaMessages* messages = ArenaMessages::instance(world())) messages->SendDeployPayload();
  }
  teamWin = kTeamBlue;
  deployed = true;
  deployedAt_ = arena->sinceArenaLoaded();
  // Set before the routine starts, so that neither the next frame's check nor a late message
  // deploys again during the wait.
  arena->endGame = true;
  arena->ShowDeployCamera(camDeploy.get());
  EndGame();
  startRoutine(ExplodeAfterDeploy());
}

// Target and arena are looked up after the wait, since either may be gone by then. A missing
// target or an empty template skips the explosion, but the result still follows; a missing arena
// ends the routine.
Routine ArenaPayloadManager::ExplodeAfterDeploy() {
  co_await Seconds(kDeploySeconds);
  if (const GameObject* target = targetBomb.get(); target != nullptr && !Expolosion.empty()) {
    world().instantiate(Expolosion, target->transform().position(), target->transform().rotation());
  }
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) co_return;
  arena->PlayResultCue(arena->localTeam() == teamWin);
  arena->BeginEndGame();
}

// Stops the bots and heroes and nothing more; the winner and `endGame` are already set by Deploy.
void ArenaPayloadManager::EndGame() {
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) return;
  arena->StopOwnBots();
  arena->StopHeroes();
}

void ArenaPayloadManager::SetCharacter(GameObject& character) { player = character; }

void ArenaPayloadManager::localHeroSpawned(Character& hero) { SetCharacter(hero.gameObject()); }

// The arrow turns on the screen as the cart lies around the hero, seen from above.
void ArenaPayloadManager::pointCompass() {
  GameObject* arrow = direcValies.get();
  const GameObject* cart = bomb.get();
  const GameObject* hero = player.get();
  if (arrow == nullptr || cart == nullptr || hero == nullptr) return;
  const Vec3 from = hero->transform().position();
  Vec3 to = cart->transform().position();
  // Levelled to the hero's height, so a cart above or below him does not tilt the direction.
  to.y = from.y;
  // Undoing the hero's rotation gives the direction as he faces it, so the arrow turns when he
  // turns on the spot.
  const Vec3 local = glm::inverse(hero->transform().rotation()) * (to - from);
  // Local z 5 with x 0 gives 90 degrees, x 5 with z 0 gives 0, and x -5 with z 0 gives 180.
  arrow->transform().setLocalRotation(angleAxis(glm::degrees(std::atan2(local.z, local.x)), kForward));
}

ModeHooks::Decision ArenaPayloadManager::decision() const {
  if (!deployed) return {};
  return {"deploy", deployedAt_};
}

// Both teams get the same goal, the cart's present place, so the hero is not consulted.
ModeHooks::Objective ArenaPayloadManager::objective(const Character& /*hero*/) const {
  const GameObject* cart = bomb.get();
  if (cart == nullptr) return {};
  return {cart->transform().position(), kStandAtCart};
}

nlohmann::json ArenaPayloadManager::reportState() const {
  // Read from the cart's pose, which every client has (only the master's follower moves it).
  const TrackFollower* track = coasterfollowerAdv.get();
  const GameObject* cart = bomb.get();
  // Without a track or a cart the report carries a default Place instead of failing.
  const TrackFollower::Place place =
      track != nullptr && cart != nullptr ? track->placeOf(cart->transform().position()) : TrackFollower::Place{};
  // A null `deployed_at` keeps "not deployed" apart from any real time.
  return {{"team_win", teamWin},
          {"deployed_at", deployed ? nlohmann::json(deployedAt_) : nlohmann::json(nullptr)},
          {"cart_point", place.point},
          {"cart_progress", place.progress}};
}

}  // namespace skirmish
