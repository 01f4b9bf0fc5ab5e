// The arena scenes: each loads with every layer, its navigation mesh builds, every place the
// match reads (spawns, bot spawns, patrol points, medkits) stands on ground and on the mesh,
// and only the base gates keep the teams apart before the battle.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "common/types.h"
#include "match/camera_controller.h"
#include "platform/render.h"
#include "tests/assets/asset_world.h"

namespace skirmish::test {
namespace {

// What sets one arena apart from the others: its scene name, its mode, whether gates close the
// bases, and how many bot places each team has.
struct ArenaCase {
  const char* scene;
  GameMode mode;
  bool gated;
  int botPlaces[2];  // children of AISpawnTeam0 and AISpawnTeam1
};

// Every test below runs once per row, so a new arena is covered by adding it here.
const ArenaCase kArenas[] = {
    {"ArenaTeamFight", GameMode::TeamFight, true, {5, 5}},
    {"ArenaCaptureTheFlag", GameMode::CaptureTheFlag, true, {5, 5}},
    // The bomb carrier is team 1's sixth place.
    {"ArenaRobotWaves", GameMode::RobotWaves, false, {5, 6}},
    {"ArenaPayload", GameMode::Payload, true, {5, 5}},
    {"ArenaImpostor", GameMode::Impostor, false, {5, 5}},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ArenaCase. Without
// it a failure would print the case as raw bytes.
void PrintTo(const ArenaCase& arena, std::ostream* out) { *out << arena.scene; }

// Loads the arena of the current case into a fresh world for each test, so gates opened or heroes
// spawned by one test cannot reach the next.
class ArenaTest : public ::testing::TestWithParam<ArenaCase> {
 protected:
  void SetUp() override {
    world = makeAssetWorld();
    const Status loaded = world->loadSceneNow(arenaSceneIndex(GetParam().mode));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    world->step();
    physics = world->system<PhysicsWorld>();
    navigation = world->system<NavigationWorld>();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(navigation, nullptr);
    auto* level = world->find("Level", true);
    ASSERT_NE(level, nullptr);
    auto* surface = level->getComponent<NavMeshSurface>();
    ASSERT_NE(surface, nullptr) << "the arena root carries the navigation surface";
    // The ground mask is taken from the navigation surface, so the ground rays hit the same layers
    // the mesh is built to walk on.
    ground = surface->settings().walkableLayers;
  }

  // A missing object fails the test and stands in as an empty one, so the other checks run.
  GameObject& object(std::string_view path) const {
    GameObject* o = world->find(path, true);
    if (o == nullptr) ADD_FAILURE() << "no object " << path;
    return o != nullptr ? *o : world->createObject("missing");
  }
  // A missing parent gives an empty list after its failure is recorded, so loops over the result
  // simply do nothing.
  std::vector<GameObject*> childrenOf(std::string_view path) const {
    std::vector<GameObject*> out;
    for (Transform* t : object(path).transform().children()) out.push_back(&t->gameObject());
    return out;
  }
  // Players' and bots' places of both teams together: 20 in most arenas, 21 where team 1 has a
  // sixth bot place.
  std::vector<GameObject*> spawnPlaces() const {
    std::vector<GameObject*> out;
    for (const char* parent : {"SpawnTeam0", "SpawnTeam1", "AISpawnTeam0", "AISpawnTeam1"}) {
      for (GameObject* p : childrenOf(parent)) out.push_back(p);
    }
    return out;
  }
  // Ground (the walkable layers) within `depth` units below the point.
  bool grounded(const Vec3& p, float depth) const {
    // The ray starts a quarter unit above the point, because a point lying exactly on the floor
    // could otherwise start at or under the surface and miss it. The length grows by the same
    // amount: a depth of 0.3 casts 0.55 units.
    RaycastHit hit;
    return physics->raycast(p + Vec3(0.0f, 0.25f, 0.0f), -kUp, hit, depth + 0.25f, ground);
  }
  bool onMesh(const Vec3& p) const {
    NavMeshHit hit;
    // Accepts mesh within half a unit of the point, since a baked surface need not pass exactly
    // through the place.
    return navigation->samplePosition(p, 0.5f, hit);
  }
  // Switches only the navigation obstacles; the gates' colliders and animators stay as they are. A
  // gate without an obstacle is passed over here, and the part check reports it.
  void setGatesClosed(bool closed) {
    for (const char* gate : {"Gates/Gate0", "Gates/Gate1"}) {
      if (auto* obstacle = object(gate).getComponent<NavMeshObstacle>()) obstacle->setEnabled(closed);
    }
  }

  std::unique_ptr<World> world;
  PhysicsWorld* physics = nullptr;
  NavigationWorld* navigation = nullptr;
  LayerMask ground = 0;
};

TEST_P(ArenaTest, HoldsEveryPartTheMatchReads) {
  const ArenaCase& arena = GetParam();
  // The scene is loaded by its index for the mode, so this catches an index that leads to another
  // arena.
  EXPECT_EQ(world->sceneName(), arena.scene);

  EXPECT_EQ(childrenOf("SpawnTeam0").size(), 5u);
  EXPECT_EQ(childrenOf("SpawnTeam1").size(), 5u);
  EXPECT_EQ(childrenOf("AISpawnTeam0").size(), static_cast<std::size_t>(arena.botPlaces[0]));
  EXPECT_EQ(childrenOf("AISpawnTeam1").size(), static_cast<std::size_t>(arena.botPlaces[1]));
  // Patrol points and cameras have only a lower limit, so an arena may add more without a change
  // here.
  EXPECT_GE(childrenOf("PathPoints").size(), 4u);
  EXPECT_GE(childrenOf("Cams").size(), 2u) << "fixed cameras to cycle while dead";
  for (const char* name : {"CamFPS", "CamOverview", "CamOverview/CamH/Offset/CameraChild/CameraC", "Canvas"}) {
    EXPECT_NE(world->find(name, true), nullptr) << name;
  }
  EXPECT_NE(object("AudioListener").getComponent<AudioListener>(), nullptr);

  const std::vector<GameObject*> medkits = childrenOf("Medkits");
  EXPECT_FALSE(medkits.empty());
  // Checked on every medkit, because one placed without the tag would look right in the scene and
  // still not count as a medkit.
  for (GameObject* m : medkits) EXPECT_EQ(m->tag(), "Medkit") << m->name();

  // The kill zone lies under the whole arena: below its floor, under every place.
  GameObject& killZone = object("KillZone");
  EXPECT_EQ(killZone.tag(), "KillZone");
  auto* zone = killZone.getComponent<BoxCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger());
  const Vec3 centre = zone->worldCenter();
  const Vec3 half = zone->size() * 0.5f;
  // The zone's top must lie below -1. With a centre at -10 and a height of 4 the top is at -8,
  // which passes; a zone reaching up to the floor would touch heroes who are merely standing.
  EXPECT_LT(centre.y + half.y, -1.0f);
  for (GameObject* p : spawnPlaces()) {
    const Vec3 at = p->transform().position();
    // Only the horizontal distance matters here: a hero who falls from any place must come down
    // inside the zone.
    EXPECT_LT(std::abs(at.x - centre.x), half.x) << p->name();
    EXPECT_LT(std::abs(at.z - centre.z), half.z) << p->name();
  }

  std::vector<NavMeshObstacle*> obstacles;
  world->findObjectsOfType(obstacles, true);
  // An arena without gates must have no obstacle at all, since a stray one could cut the mesh.
  // There is nothing further to check in it.
  if (!arena.gated) {
    EXPECT_TRUE(obstacles.empty());
    return;
  }
  EXPECT_EQ(obstacles.size(), 2u);
  for (const char* gate : {"Gates/Gate0", "Gates/Gate1"}) {
    GameObject& g = object(gate);
    // A gate needs both parts: the obstacle closes the path for navigation, and the collider stops
    // bodies that do not follow the mesh.
    EXPECT_NE(g.getComponent<NavMeshObstacle>(), nullptr) << gate;
    EXPECT_NE(g.getComponent<BoxCollider>(), nullptr) << gate << " stops heroes too";
    auto* animator = g.getComponent<Animator>();
    ASSERT_NE(animator, nullptr) << gate;
    ASSERT_NE(animator->controller(), nullptr) << gate;
    EXPECT_EQ(animator->controller()->file(), "animators/props/GateOpen.json");
  }
}

// A press goes to the topmost control under the finger, so no two controls shown together
// may overlap: those of the first-person view, and the third-person view's drag area in place
// of the look area (the panels open over them); and the results' own controls, the go-home
// button among them. Every control lies on the 1920 x 1080 screen.
TEST_P(ArenaTest, TheHudsControlsEachHaveTheirOwnPlaceOnTheScreen) {
  std::vector<ui::Selectable*> controls;
  object("Canvas").getComponentsInChildren(controls, true);
  // Walks up from the control's parent and returns the first panel in the list, or an empty name
  // for a control that sits straight on the HUD.
  const auto panelOf = [](const ui::Selectable* c) -> std::string {
    for (const Transform* t = c->transform().parent(); t != nullptr; t = t->parent()) {
      const std::string& n = t->gameObject().name();
      if (n == "SettingPanel" || n == "DancePanel" || n == "ConfirmQuitGamePanel" || n == "EndGamePanel" ||
          n == "CoinPanel") {
        return n;
      }
    }
    return {};
  };
  // The two groups that can be on screen at once. Controls of the setting, dance and quit panels
  // join neither, and only have to lie within the screen.
  std::vector<const ui::RectTransform*> shownTogether;
  std::vector<const ui::RectTransform*> results;
  for (const ui::Selectable* c : controls) {
    const auto* rect = c->gameObject().getComponent<ui::RectTransform>();
    ASSERT_NE(rect, nullptr) << c->gameObject().name();
    const Vec2 lo = rect->screenMin();
    const Vec2 hi = lo + rect->screenSize();
    EXPECT_TRUE(lo.x >= 0.0f && lo.y >= 0.0f && hi.x <= 1920.0f && hi.y <= 1080.0f) << c->gameObject().name();
    const std::string panel = panelOf(c);
    // The go-home button is told by its own name, because it belongs with the results even when it
    // is not inside one of their panels.
    const bool goHome = c->gameObject().name() == "GoHomeButton";
    if (panel.empty() && !goHome) shownTogether.push_back(rect);
    if (panel == "EndGamePanel" || panel == "CoinPanel" || goHome) results.push_back(rect);
  }
  // Guards the overlap check below, which would pass without comparing anything if the controls
  // were not found.
  EXPECT_GE(shownTogether.size(), 12u);
  EXPECT_EQ(results.size(), 4u);
  for (const auto* group : {&shownTogether, &results}) {
    for (std::size_t i = 0; i < group->size(); ++i) {
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (std::size_t j = i + 1; j < group->size(); ++j) {
        const ui::RectTransform& a = *(*group)[i];
        const ui::RectTransform& b = *(*group)[j];
        const Vec2 aLo = a.screenMin(), aHi = aLo + a.screenSize();
        const Vec2 bLo = b.screenMin(), bHi = bLo + b.screenSize();
        // Two rectangles are apart if one ends before the other begins on either axis. Shared
        // edges are allowed: one from x 100 to 200 and one from 200 to 300 do not overlap.
        const bool apart = aHi.x <= bLo.x || bHi.x <= aLo.x || aHi.y <= bLo.y || bHi.y <= aLo.y;
        EXPECT_TRUE(apart) << a.gameObject().name() << " overlaps " << b.gameObject().name();
      }
    }
  }
}

// An object of the right name is not enough for a view, so the camera component itself is looked
// for.
TEST_P(ArenaTest, EveryViewOfTheArenaHasACamera) {
  for (GameObject* cam : childrenOf("Cams")) EXPECT_NE(cam->getComponent<Camera>(), nullptr) << cam->name();
  for (const char* name : {"CamFPS", "CamOverview/CamH/Offset/CameraChild/CameraC"}) {
    EXPECT_NE(object(name).getComponent<Camera>(), nullptr) << name;
  }
  EXPECT_NE(object("CamOverview").getComponent<CameraController>(), nullptr);
}

TEST_P(ArenaTest, EveryPlaceStandsOnGroundAndOnTheMesh) {
  // Without a mesh every place below would fail in turn; stopping here names the real cause once.
  ASSERT_TRUE(navigation->hasMesh());
  EXPECT_GT(navigation->polygonCount(), 0);
  for (GameObject* p : spawnPlaces()) {
    const Vec3 at = p->transform().position();
    // Spawn places get a tight limit of 0.3, as a hero is put down exactly there; medkits may hang
    // up to 1 unit above the ground.
    EXPECT_TRUE(grounded(at, 0.3f)) << p->transform().parent()->gameObject().name() << "/" << p->name();
    EXPECT_TRUE(onMesh(at)) << p->transform().parent()->gameObject().name() << "/" << p->name();
  }
  for (GameObject* p : childrenOf("PathPoints")) {
    // Patrol points are only destinations for navigation, so being on the mesh is enough for them.
    EXPECT_TRUE(onMesh(p->transform().position())) << "PathPoints/" << p->name();
  }
  for (GameObject* m : childrenOf("Medkits")) {
    EXPECT_TRUE(grounded(m->transform().position(), 1.0f)) << "Medkits/" << m->name();
  }
}

// Uses the real soldier and its CapsuleMover, which also shows up a place that is too high or too
// low for the body and not just for a ray.
TEST_P(ArenaTest, AHeroOnEverySpawnPointLandsOnItsFeet) {
  const auto soldier = world->assets().templ("Characters/General/Soldier");
  ASSERT_TRUE(soldier.ok()) << soldier.error();
  for (const char* team : {"SpawnTeam0", "SpawnTeam1"}) {
    for (GameObject* p : childrenOf(team)) {
      GameObject* hero = world->instantiate(soldier.value(), p->transform().position(), p->transform().rotation());
      ASSERT_NE(hero, nullptr);
      auto* mover = hero->getComponent<CapsuleMover>();
      ASSERT_NE(mover, nullptr);
      // Pushes the hero down by half a unit. Over a hole it moves the full 0.5 and is not
      // grounded; over a floor 0.3 below the point it lands, but then fails the 0.2 limit on the
      // change of height.
      mover->move(Vec3(0.0f, -0.5f, 0.0f));
      EXPECT_TRUE(mover->isGrounded()) << team << "/" << p->name();
      EXPECT_NEAR(hero->transform().position().y, p->transform().position().y, 0.2f) << team << "/" << p->name();
      // Removed before the next place is tried, so heroes do not gather in the arena and get in
      // each other's way.
      world->destroy(*hero);
    }
  }
}

// The gates are closed when the scene loads, so the blocked paths are tested first, then the open
// ones, then the closed state again. An arena without gates goes straight to the open part.
TEST_P(ArenaTest, OnlyTheGatesKeepTheTeamsApart) {
  const Vec3 base0 = object("SpawnTeam0/P0").transform().position();
  const Vec3 base1 = object("SpawnTeam1/P0").transform().position();
  if (GetParam().gated) {
    EXPECT_EQ(navigation->pathExists(base0, base1), PathReach::None);
    // Comparing the two bases alone would miss a gap that leads out to the middle of the arena, so
    // every patrol point must be out of reach too.
    for (GameObject* p : childrenOf("PathPoints")) {
      EXPECT_EQ(navigation->pathExists(base0, p->transform().position()), PathReach::None)
          << "closed base reaches " << p->name();
    }
    setGatesClosed(false);
  }
  // No world step comes between switching the gates and this query, so the mesh has to follow an
  // obstacle at once. Only a complete path counts; one that stops short fails.
  EXPECT_EQ(navigation->pathExists(base0, base1), PathReach::Whole);
  // Bots roam to any patrol point from wherever they stand.
  for (const char* start : {"AISpawnTeam0/P0", "AISpawnTeam1/P0"}) {
    const Vec3 from = object(start).transform().position();
    for (GameObject* p : childrenOf("PathPoints")) {
      EXPECT_EQ(navigation->pathExists(from, p->transform().position()), PathReach::Whole)
          << start << " to " << p->name();
    }
  }
  if (GetParam().gated) {
    // Closing again shows that opening a gate did not change the mesh for good.
    setGatesClosed(true);
    EXPECT_EQ(navigation->pathExists(base0, base1), PathReach::None) << "a gate shuts again";
  }
}

// Names each run after its scene, so a failure tells at once which arena is broken.
INSTANTIATE_TEST_SUITE_P(Arenas, ArenaTest, ::testing::ValuesIn(kArenas),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace skirmish::test
