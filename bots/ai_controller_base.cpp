#include "bots/ai_controller_base.h"

#include <algorithm>

#include "frontend/run_state.h"
#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/match_roster.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr int kNicknameDraws = 64;

bool templateIsRobot(const TemplateRef& hero) {
  const Json* json = hero.json();
  if (json == nullptr || !json->contains("components")) return false;
  for (const Json& c : (*json)["components"]) {
    if (c.value("type", "") == "Character") return c.value("isROBOT", false);
  }
  return false;
}

bool nameTaken(World& world, const std::string& name) {
  const MatchRoster* roster = MatchRoster::instance(world);
  if (roster == nullptr) return false;
  return std::any_of(roster->characters().begin(), roster->characters().end(),
                     [&](const RosterEntry& e) { return e.characterName() == name; });
}

bool tagged(const CatalogueItem& item, const std::string& tag) {
  return std::find(item.tags.begin(), item.tags.end(), tag) != item.tags.end();
}
}  // namespace

std::string heroResourcePath(const TemplateRef& hero) {
  return std::string("Characters/") + (templateIsRobot(hero) ? "Robot/" : "General/") + hero.name();
}

void AIControllerBase::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("agent", agent);
  config.component("sphereCollider", sphereCollider);
}

void AIControllerBase::awake() {
  view_ = gameObject().getComponent<NetworkView>();
  if (!agent) agent = gameObject().getComponent<NavMeshAgent>();
  if (!sphereCollider) sphereCollider = gameObject().getComponent<SphereCollider>();
  if (const ArenaManager* arena = ArenaManager::instan(world())) path = arena->pathPoint;
}

bool AIControllerBase::isMine() const {
  const NetworkView* v = view_.get();
  return v == nullptr || v->isMine();
}

std::string AIControllerBase::drawNickname(int id) {
  RunState* gm = RunState::instan(world());
  if (gm != nullptr && !gm->names.empty()) {
    for (int draw = 0; draw < kNicknameDraws; ++draw) {
      const int r = world().random().range(0, static_cast<int>(gm->names.size()));
      std::string name = gm->names[static_cast<std::size_t>(r)];
      if (nameTaken(world(), name)) continue;
      gm->names.erase(gm->names.begin() + r);
      return name;
    }
  }
  // An empty or used-up list still gives every bot a name of its own.
  return "Bot " + std::to_string(id);
}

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
    character = Ref<Character>();
    return false;
  }
  c->SetParentAndSkin(index, newTeam, viewID);
  if (!c->isROBOT) dress(*c);
  return true;
}

void AIControllerBase::dress(Character& hero) {
  const RunState* gm = RunState::instan(world());
  HeroController* controller = hero.characterController.get();
  if (gm == nullptr || controller == nullptr) return;
  auto pick = [&](const std::string& tag, const char* itemClass) -> const CatalogueItem* {
    std::vector<const CatalogueItem*> fits;
    for (const CatalogueItem& item : gm->allItems) {
      if (item.itemClass == itemClass && tagged(item, tag)) fits.push_back(&item);
    }
    if (fits.empty()) return nullptr;
    return fits[static_cast<std::size_t>(world().random().range(0, static_cast<int>(fits.size())))];
  };
  if (world().random().range(0, 3) == 0) {
    if (const CatalogueItem* helmet = pick(hero.heroName + "2", "helmet")) controller->WearHelmet(helmet->itemId);
  }
  if (world().random().range(0, 3) == 0) {
    if (const CatalogueItem* misc = pick(hero.heroName + "3", "misc")) controller->WearMisc(misc->itemId);
  }
}

void AIControllerBase::SetUpAi(int newTeam, Character& hero) {
  team = newTeam;
  if (!character) character = hero;
  defaultPos = transform().position();
  NavMeshAgent* a = agent.get();
  if (a != nullptr) {
    a->setStoppingDistance(hero.distanceActtack * 0.85f);
    if (const CharacterStat* stat = hero.characterStat.get()) a->setSpeed(stat->speed);
    defaultSpeedAI = a->speed();
    if (!isMine()) a->setEnabled(false);
  }
}

}  // namespace skirmish
