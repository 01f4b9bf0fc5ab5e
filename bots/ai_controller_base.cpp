/*
 * Spawns a bot's hero over the network, wires it to its controller and drives it until battle
 * decisions take over. CreateCharacter makes, names, registers and dresses the hero on the owning
 * client, then starts Wander in brain_. SetUpAi does the wiring and leaves agent, strafing and
 * target finder running only where isMine holds. StartBattle must stop that routine before it
 * gives new orders, because both steer the same agent; EndGame hands over to a routine that waits
 * for the mesh. The small helpers tolerate missing references, so a half-built scene gives an idle
 * bot.
 */
#include "bots/ai_controller_base.h"

#include <algorithm>

#include "bots/bot_movement.h"
#include "bots/bot_rpc_helper.h"
#include "bots/field_of_view.h"
#include "frontend/run_state.h"
#include "heroes/ai_run_around.h"
#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/match_roster.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr float kScanSeconds = 0.75f;
// The agent halts at this share of the hero's reach, so it ends inside firing range: with a reach
// of 20 it stops 17 away.
constexpr float kStoppingFactor = 0.85f;
constexpr float kWanderStop = 2.0f;
// Must stay above kWanderStop. The agent halts 2 from its destination, so an arrival test at less
// than that would never pass and the wander would stick at its first point.
constexpr float kWanderArrived = 3.0f;
constexpr int kSpawnAreaPoints = 5;

// The first Character component decides. A template without JSON, without components or without
// the flag counts as no robot and so resolves to the General folder.
bool templateIsRobot(const TemplateRef& hero) {
  const Json* json = hero.json();
  if (json == nullptr || !json->contains("components")) return false;
  for (const Json& c : (*json)["components"]) {
    if (c.value("type", "") == "Character") return c.value("isROBOT", false);
  }
  return false;
}

// Without a roster nothing is taken, and every listed name counts as free.
std::vector<std::string> namesInUse(World& world) {
  std::vector<std::string> taken;
  if (const MatchRoster* roster = MatchRoster::instance(world)) {
    for (const RosterEntry& e : roster->characters()) taken.push_back(e.characterName());
  }
  return taken;
}

bool tagged(const CatalogueItem& item, const std::string& tag) {
  return std::find(item.tags.begin(), item.tags.end(), tag) != item.tags.end();
}

Vec3 childPosition(const GameObject& parent, int index) { return parent.transform().child(index).position(); }
}  // namespace

std::string heroResourcePath(const TemplateRef& hero) {
  return std::string("Characters/") + (templateIsRobot(hero) ? "Robot/" : "General/") + hero.name();
}

// Gives indices into `names`, not the names themselves, so the caller can erase the entry it
// draws: names A, B, C with B taken give 0 and 2. Any later erase from the list makes these
// indices stale.
std::vector<std::size_t> freeNames(const std::vector<std::string>& names, const std::vector<std::string>& taken) {
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::find(taken.begin(), taken.end(), names[i]) == taken.end()) free.push_back(i);
  }
  return free;
}

void AIControllerBase::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("agent", agent);
  config.component("sphereCollider", sphereCollider);
  config.component("botMoment", botMoment);
  config.get("cameraOnThis", cameraOnThis);
}

void AIControllerBase::awake() {
  view_ = gameObject().getComponent<NetworkView>();
  // Configured references win; the lookup on the own object only fills those left empty.
  if (!agent) agent = gameObject().getComponent<NavMeshAgent>();
  if (!sphereCollider) sphereCollider = gameObject().getComponent<SphereCollider>();
  if (!botMoment) botMoment = gameObject().getComponent<BotMovement>();
  FieldOfView = gameObject().getComponent<skirmish::FieldOfView>();
  bot_RPC_Helper = gameObject().getComponent<Bot_RPC_Helper>();
  // Read once here. If no arena exists yet, path stays empty and patrolPoint finds nothing.
  if (const ArenaManager* arena = ArenaManager::instan(world())) path = arena->pathPoint;
}

// A bot without a network view counts as owned, so it runs its own brain.
bool AIControllerBase::isMine() const {
  const NetworkView* v = view_.get();
  return v == nullptr || v->isMine();
}

// Among the free names only, so a free one is never passed over.
std::string AIControllerBase::drawNickname(int id) {
  RunState* gm = RunState::instan(world());
  if (gm != nullptr) {
    const std::vector<std::size_t> free = freeNames(gm->names, namesInUse(world()));
    if (!free.empty()) {
      const std::size_t r = free[static_cast<std::size_t>(world().random().range(0, static_cast<int>(free.size())))];
      std::string name = gm->names[r];
      // Removing the drawn name keeps it from being drawn again, whether or not the roster lists
      // its bearer by then.
      gm->names.erase(gm->names.begin() + static_cast<std::ptrdiff_t>(r));
      return name;
    }
  }
  // An empty or used-up list still gives every bot a name of its own.
  return "Bot " + std::to_string(id);
}

// The order matters: SetInfor has to run before the roster is asked whether it holds this hero
// under the id, and parenting, dressing and the wander follow only once it does. With no roster
// that test is skipped.
bool AIControllerBase::CreateCharacter(const TemplateRef& hero, int index, int newTeam, int id, int viewID) {
  RealtimeClient* net = world().system<RealtimeClient>();
  if (net == nullptr || hero.empty()) return false;
  auto made = net->instantiate(heroResourcePath(hero), transform().position(), transform().rotation());
  if (!made) {
    world().log().error("bot hero {} not spawned: {}", hero.name(), made.error());
    return false;
  }
  Character* c = made.value()->getComponent<Character>();
  if (c == nullptr) {
    world().log().error("bot hero {} has no Character", hero.name());
    return false;
  }
  character = c;
  c->SetInfor(newTeam, drawNickname(id), id);
  if (const MatchRoster* roster = MatchRoster::instance(world()); roster != nullptr && roster->getCharacter(id) != c) {
    world().log().warn("bot hero {} refused by the roster (player id {})", hero.name(), id);
    // Drops the refused hero, so heroDead reads true and nothing here goes on steering it.
    character = Ref<Character>();
    return false;
  }
  c->SetParentAndSkin(index, newTeam, viewID);
  if (!c->isROBOT) dress(*c);
  // Ends an earlier brain first; two wanders would overwrite each other's destinations.
  stopRoutine(brain_);
  brain_ = startRoutine(Wander());
  return true;
}

void AIControllerBase::dress(Character& hero) {
  const RunState* gm = RunState::instan(world());
  HeroController* controller = hero.characterController.get();
  if (gm == nullptr || controller == nullptr) return;
  // Draws evenly among the items that match both class and tag, or gives null when none fits, in
  // which case the hero simply goes without.
  auto pick = [&](const std::string& tag, const char* itemClass) -> const CatalogueItem* {
    std::vector<const CatalogueItem*> fits;
    for (const CatalogueItem& item : gm->allItems) {
      if (item.itemClass == itemClass && tagged(item, tag)) fits.push_back(&item);
    }
    if (fits.empty()) return nullptr;
    return fits[static_cast<std::size_t>(world().random().range(0, static_cast<int>(fits.size())))];
  };
  // One chance in three, drawn separately for helmet and misc, so about one hero in nine tries for
  // both.
  if (world().random().range(0, 3) == 0) {
    if (const CatalogueItem* helmet = pick(hero.heroName + "2", "helmet")) controller->WearHelmet(helmet->itemId);
  }
  if (world().random().range(0, 3) == 0) {
    if (const CatalogueItem* misc = pick(hero.heroName + "3", "misc")) controller->WearMisc(misc->itemId);
  }
}

void AIControllerBase::SetUpAi(int newTeam, Character& hero) {
  team = newTeam;
  // Keeps the hero CreateCharacter already set; elsewhere this is where the controller learns its
  // hero.
  if (!character) character = hero;
  if (skirmish::FieldOfView* view = FieldOfView.get()) {
    view->character = hero;
    view->team = newTeam;
  }
  aIRunAround = hero.gameObject().getComponent<AIRunAround>();
  defaultPos = transform().position();
  NavMeshAgent* a = agent.get();
  if (a != nullptr) {
    a->setStoppingDistance(hero.distanceActtack * kStoppingFactor);
    // Without a stat the agent keeps its own speed. Either way the result is recorded as
    // defaultSpeedAI, so this must come before that line.
    if (const CharacterStat* stat = hero.characterStat.get()) a->setSpeed(stat->speed);
    defaultSpeedAI = a->speed();
  }
  if (BotMovement* movement = botMoment.get()) movement->SetCharacter(hero);
  skirmish::FieldOfView* view = FieldOfView.get();
  AIRunAround* strafing = aIRunAround.get();
  if (isMine()) {
    if (strafing != nullptr) strafing->setEnabled(true);
    if (view != nullptr) {
      view->setEnabled(true);
      startRoutine(view->FindTargetsWithDelay(kScanSeconds));
    }
    return;
  }
  // A passive copy must not steer. With the agent off, goTo does nothing and agentInput yields
  // zero.
  if (a != nullptr) a->setEnabled(false);
  if (strafing != nullptr) strafing->setEnabled(false);
  if (view != nullptr) view->setEnabled(false);
}

// --- state the brains read

bool AIControllerBase::heroDead() const {
  // A missing hero counts as dead, which spares callers a separate null test.
  const Character* hero = character.get();
  return hero == nullptr || hero->death;
}

bool AIControllerBase::matchEnded() const {
  // With no match hooks the battle has neither started nor ended, so a wandering bot keeps
  // wandering.
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->matchEnded();
}

bool AIControllerBase::battleStarted() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->battleStarted();
}

HealthController* AIControllerBase::enemy() const {
  const skirmish::FieldOfView* view = FieldOfView.get();
  return view != nullptr ? view->target() : nullptr;
}

Vec3 AIControllerBase::agentInput() {
  const NavMeshAgent* a = agent.get();
  Vec3 v = a != nullptr && a->enabled() ? a->velocity() : Vec3(0.0f);
  // Height is dropped before normalising, so slopes do not shorten the input: a velocity of (3, 2,
  // 4) becomes (0.6, 0, 0.8). The threshold avoids dividing by a length near zero.
  v.y = 0.0f;
  const float length = glm::length(v);
  input = length > 1e-4f ? v / length : Vec3(0.0f);
  return input;
}

void AIControllerBase::walk() {
  if (BotMovement* movement = botMoment.get()) movement->Move(agentInput());
}

float AIControllerBase::distanceTo(const Vec3& point) const { return glm::distance(transform().position(), point); }

// Leaves `out` untouched when it returns false, so callers must test the result first.
bool AIControllerBase::patrolPoint(Vec3& out) {
  const GameObject* points = path.get();
  const int count = points != nullptr ? points->transform().childCount() : 0;
  if (count == 0) return false;
  out = childPosition(*points, world().random().range(0, count));
  return true;
}

bool AIControllerBase::spawnAreaPoint(Vec3& out) {
  const ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr || team < 0 || static_cast<std::size_t>(team) >= arena->tranformTeams.size()) return false;
  const GameObject* area = arena->tranformTeams[static_cast<std::size_t>(team)].get();
  // At most the first five children serve as wander points: with eight children the draw is 0 to
  // 4, with three it is 0 to 2.
  const int count = area != nullptr ? std::min(kSpawnAreaPoints, area->transform().childCount()) : 0;
  if (count == 0) return false;
  out = childPosition(*area, world().random().range(0, count));
  return true;
}

void AIControllerBase::goTo(const Vec3& point) {
  NavMeshAgent* a = agent.get();
  if (a != nullptr && a->enabled()) a->setDestination(point);
}

void AIControllerBase::goToPatrolPoint() {
  Vec3 point;
  if (patrolPoint(point)) goTo(point);
}

void AIControllerBase::useUltimateIfReady() {
  const Character* hero = character.get();
  HeroController* controller = hero != nullptr ? hero->characterController.get() : nullptr;
  if (controller != nullptr && controller->canUltimate && !hero->death) controller->Ultimate();
}

void AIControllerBase::takeBotWeapon() {
  const Character* hero = character.get();
  HeroController* controller = hero != nullptr ? hero->characterController.get() : nullptr;
  // Robots return here and keep the weapon they hold.
  if (controller == nullptr || hero->isROBOT) return;
  controller->SwitchWeapon(hero->is(HeroId::Heavy) || hero->is(HeroId::Scout) ? 0 : 1);
}

// --- before the battle

Routine AIControllerBase::Wander() {
  // The random delay spreads out the bots' first steps.
  co_await Seconds(world().random().range(1.0f, 2.0f));
  useUltimateIfReady();
  // One bot in three ends its routine here and stands still until the battle starts.
  if (world().random().range(0, 3) == 0) co_return;
  Vec3 point;
  // Replaces the combat stopping distance for the wander; StartBattle puts the reach-based one
  // back.
  if (NavMeshAgent* a = agent.get()) a->setStoppingDistance(kWanderStop);
  if (spawnAreaPoint(point)) goTo(point);
  while (!battleStarted()) {
    walk();
    const NavMeshAgent* a = agent.get();
    if (a != nullptr && distanceTo(a->destination()) < kWanderArrived) {
      co_await Seconds(world().random().range(1.0f, 3.0f));
      // The battle may have begun during the pause; without this second test the bot would be sent
      // back to its spawn area.
      if (battleStarted()) co_return;
      if (spawnAreaPoint(point)) goTo(point);
    }
    useUltimateIfReady();
    co_await NextFrame();
  }
}

// --- battle and match end

void AIControllerBase::StartBattle() {
  Character* hero = character.get();
  if (hero == nullptr) return;
  // Comes first, or a wander still running could replace the patrol destination set below.
  stopRoutine(brain_);
  if (NavMeshAgent* a = agent.get()) {
    a->setStopped(false);
    a->setStoppingDistance(hero->distanceActtack * kStoppingFactor);
  }
  goToPatrolPoint();
  if (HeroController* controller = hero->characterController.get()) controller->StartBattle();
  takeBotWeapon();
}

void AIControllerBase::EndGame() {
  if (skirmish::FieldOfView* view = FieldOfView.get()) view->enemies.clear();
  if (SphereCollider* sphere = sphereCollider.get()) sphere->setEnabled(false);
  engineerCanBuild = false;
  startRoutine(StopOnTheMesh());
}

// A dead bot's agent is off: it stops where it is.
Routine AIControllerBase::StopOnTheMesh() {
  for (;;) {
    NavMeshAgent* a = agent.get();
    if (a == nullptr) co_return;
    // A disabled agent leaves the loop at once, while an enabled one is waited for until it stands
    // on the mesh. The reference is fetched anew each round because the agent can vanish between
    // frames.
    if (!a->enabled() || a->isOnNavMesh()) break;
    co_await NextFrame();
  }
  // Needs no null test: the loop breaks only with a live agent, and nothing suspends between there
  // and here.
  NavMeshAgent* a = agent.get();
  a->setSpeed(0.0f);
  a->setStopped(true);
  a->setEnabled(false);
}

void AIControllerBase::UpdateSpeed(float speed) {
  // Changes only the running speed; defaultSpeedAI keeps the value recorded at wiring.
  if (NavMeshAgent* a = agent.get()) a->setSpeed(speed);
}

}  // namespace skirmish
