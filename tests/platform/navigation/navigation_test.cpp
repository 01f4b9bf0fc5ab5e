/*
 * Builds navigation meshes from box colliders and checks path queries, walking agents, gates and
 * the mesh files kept on disk. A test usually makes an arena, adds boxes, calls build(), and only
 * then asks for paths or steps the world so that agents move. The arenas from arena() share one
 * cache folder per test, which lets a second arena show whether a mesh was loaded or built.
 * Distances are checked with tolerances because the mesh only approximates the geometry.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace skirmish {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NavigationTest : public ::testing::Test {
 protected:
  // The random suffix gives each test its own folder. A mesh left by another run would make a
  // build that should be fresh report that it came from the cache.
  NavigationTest()
      : cacheDir(std::filesystem::temp_directory_path() / ("skirmish-nav-" + std::to_string(std::random_device{}()))) {}
  // Runs after the test body, when the arenas held there as locals are already gone.
  ~NavigationTest() override { std::filesystem::remove_all(cacheDir); }

  // Bundles a world with its navigation; nav only points at what addNavigation returned and is not
  // deleted here.
  struct Arena {
    World world;
    NavigationWorld* nav = nullptr;
  };
  std::unique_ptr<Arena> arena(NavigationOptions options = {}) {
    auto a = std::make_unique<Arena>();
    addPhysics(a->world);
    // Replaces whatever folder the caller gave, so tests that choose their own folders must set up
    // the arena themselves.
    options.cacheFolder = cacheDir;
    a->nav = &addNavigation(a->world, std::move(options));
    return a;
  }
  // The position is the box's centre. The floors, 1 high at y = -0.5, therefore have their walking
  // surface at y = 0.
  static void box(World& w, const char* name, const Vec3& at, const Vec3& size) {
    GameObject& o = w.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setSize(size);
  }
  // A floor split by a wall along z = 0 with a 2-unit doorway at x = 0, gated.
  static NavMeshObstacle& gatedArena(World& w) {
    box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
    // Spans x from -16 to -1, and its twin from 1 to 16. Both run past the floor's edge at 15, so
    // the doorway is the only way between the halves.
    box(w, "WallLeft", Vec3(-8.5f, 1.0f, 0.0f), Vec3(15.0f, 2.0f, 1.0f));
    box(w, "WallRight", Vec3(8.5f, 1.0f, 0.0f), Vec3(15.0f, 2.0f, 1.0f));
    GameObject& gate = w.createObject("Gate");
    // The size goes in through configure(), as JSON. At 2 by 2 by 1 the obstacle fills the doorway
    // exactly, and callers open or shut it with setEnabled.
    auto cfg = Json{{"size", {2.0, 2.0, 1.0}}};
    auto& obstacle = gate.addComponent<NavMeshObstacle>();
    ConfigReader reader(cfg, "test", nullptr, nullptr);
    obstacle.configure(reader);
    return obstacle;
  }
  // With the default stopping distance of 0 the agent walks right up to its goal. Tests estimate
  // walking times from the speed of 4 units per second.
  static NavMeshAgent& agent(World& w, const Vec3& at, float stopping = 0.0f) {
    GameObject& o = w.createObject("Bot");
    o.transform().setPosition(at);
    auto& a = o.addComponent<NavMeshAgent>();
    a.setSpeed(4.0f);
    a.setStoppingDistance(stopping);
    return a;
  }

  std::filesystem::path cacheDir;
};

TEST_F(NavigationTest, AgentWalksAroundAWallAndStopsAtItsStoppingDistance) {
  auto a = arena();
  World& w = a->world;
  box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
  box(w, "Wall", Vec3(0.0f, 1.0f, 0.0f), Vec3(16.0f, 2.0f, 1.0f));
  NavMeshAgent& bot = agent(w, Vec3(0.0f, 0.0f, -6.0f), 1.0f);
  // The agent exists before there is a mesh; build() has to place it without further help.
  EXPECT_FALSE(bot.isOnNavMesh());
  ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
  ASSERT_TRUE(bot.isOnNavMesh());
  // Straight through the wall would be 12 units. Round its end at x = 8 the way is about 2 *
  // sqrt(8 * 8 + 6 * 6) = 20.
  const NavPath around = a->nav->pathLength(Vec3(0.0f, 0.0f, -6.0f), Vec3(0.0f, 0.0f, 6.0f));
  EXPECT_EQ(around.reach, PathReach::Whole);
  EXPECT_GT(around.length, 16.0f);
  // The corners go round an end of the wall; a short buffer takes the first ones only.
  std::array<Vec3, 8> corners{};
  const int count = a->nav->pathCorners(Vec3(0.0f, 0.0f, -6.0f), Vec3(0.0f, 0.0f, 6.0f), corners);
  // At least the start, one turn at the wall's end, and the goal.
  ASSERT_GE(count, 3);
  EXPECT_NEAR(glm::distance(corners[0], Vec3(0.0f, 0.0f, -6.0f)), 0.0f, 0.3f);
  EXPECT_NEAR(glm::distance(corners[static_cast<std::size_t>(count - 1)], Vec3(0.0f, 0.0f, 6.0f)), 0.0f, 0.3f);
  EXPECT_GT(std::abs(corners[1].x), 7.5f) << "past the wall's end";
  std::array<Vec3, 2> two{};
  EXPECT_EQ(a->nav->pathCorners(Vec3(0.0f, 0.0f, -6.0f), Vec3(0.0f, 0.0f, 6.0f), two), 2);
  // The short buffer gets the same leading corners, not a coarser path.
  EXPECT_EQ(two[1], corners[1]);
  EXPECT_EQ(a->nav->pathCorners(Vec3(0.0f, 0.0f, -6.0f), Vec3(100.0f, 0.0f, 6.0f), corners), 0) << "off the mesh";

  const Vec3 goal(0.0f, 0.0f, 6.0f);
  ASSERT_TRUE(bot.setDestination(goal));
  EXPECT_NEAR(glm::distance(bot.destination(), goal), 0.0f, 0.2f);
  Vec3 last = bot.transform().position();
  // Ends when the path is used up, with 20 simulated seconds as the limit; the walk needs about 5.
  // The first five frames run regardless, so a path that is not ready yet does not end the loop
  // early.
  for (int i = 0; i < 60 * 20 && (bot.hasPath() || i < 5); ++i) {
    w.step(kFrame);
    const Vec3 now = bot.transform().position();
    // A change of sign in z means the agent has just passed the wall's line, which it may do only
    // beyond the wall's end at x = 8.
    if ((last.z < 0.0f) != (now.z < 0.0f)) {
      EXPECT_GT(std::abs(now.x), 8.0f) << "crossed the wall";
    }
    last = now;
  }
  EXPECT_FALSE(bot.hasPath());
  const float left = glm::distance(bot.transform().position(), goal);
  // The stopping distance is 1, so the agent must halt close to that: neither well short of it nor
  // on top of the goal.
  EXPECT_LE(left, 1.05f);
  EXPECT_GT(left, 0.7f);
  EXPECT_LT(glm::length(bot.velocity()), 0.01f);
  // Another second shows that the agent stays where it stopped.
  w.runFor(1.0);
  EXPECT_NEAR(glm::distance(bot.transform().position(), goal), left, 0.05f);
}

TEST_F(NavigationTest, StopAndResumeKeepTheGoal) {
  auto a = arena();
  World& w = a->world;
  box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
  ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
  NavMeshAgent& bot = agent(w, Vec3(-8.0f, 0.0f, 0.0f));
  ASSERT_TRUE(bot.setDestination(Vec3(8.0f, 0.0f, 0.0f)));
  w.runFor(1.0);
  // After one second at 4 units per second at most about 4 of the 16 units are done, so the agent
  // is stopped in mid-walk.
  bot.setStopped(true);
  const Vec3 held = bot.transform().position();
  w.runFor(1.0);
  EXPECT_NEAR(glm::distance(bot.transform().position(), held), 0.0f, 1e-3f);
  bot.setStopped(false);
  // The destination is not set again, so arriving proves that it was kept. Six seconds allow 24
  // units, more than the rest of the way.
  w.runFor(6.0);
  EXPECT_NEAR(glm::distance(bot.transform().position(), bot.destination()), 0.0f, 0.1f);
}

TEST_F(NavigationTest, ReEnabledAgentIsPlacedOnTheMeshAtItsObject) {
  auto a = arena();
  World& w = a->world;
  box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
  ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
  NavMeshAgent& bot = agent(w, Vec3(-5.0f, 0.0f, -5.0f));
  ASSERT_TRUE(bot.setDestination(Vec3(5.0f, 0.0f, 5.0f)));
  w.runFor(0.5);
  bot.setEnabled(false);
  // Switching the agent off takes it off the mesh at once, with no step in between.
  EXPECT_FALSE(bot.isOnNavMesh());
  bot.transform().setPosition(Vec3(3.0f, 1.0f, -6.0f));  // back to its post, a little above
  bot.setEnabled(true);
  ASSERT_TRUE(bot.isOnNavMesh());
  // Enabling drops the object from y = 1 to the surface at 0, at its new place rather than where
  // the walk broke off.
  EXPECT_NEAR(glm::distance(bot.transform().position(), Vec3(3.0f, 0.0f, -6.0f)), 0.0f, 0.15f);
  // Far off the mesh it stays off.
  bot.setEnabled(false);
  bot.transform().setPosition(Vec3(100.0f, 0.0f, 100.0f));
  bot.setEnabled(true);
  EXPECT_FALSE(bot.isOnNavMesh());
  // A destination is refused while off the mesh, but warp puts the agent back even though its
  // object stands far away.
  EXPECT_FALSE(bot.setDestination(Vec3(0.0f)));
  EXPECT_TRUE(bot.warp(Vec3(1.0f, 0.0f, 1.0f)));
  EXPECT_TRUE(bot.isOnNavMesh());
}

TEST_F(NavigationTest, ClosedGateBlocksUntilOpenedWithoutARebuild) {
  auto a = arena();
  World& w = a->world;
  NavMeshObstacle& gate = gatedArena(w);
  ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
  const Vec3 south(0.0f, 0.0f, -5.0f);
  const Vec3 north(0.0f, 0.0f, 5.0f);
  // With the gate shut there is no route at all, which is reported as None with length 0.
  EXPECT_EQ(a->nav->pathExists(south, north), PathReach::None);
  EXPECT_EQ(a->nav->pathLength(south, north).length, 0.0f);
  NavMeshAgent& bot = agent(w, south);
  bot.setDestination(north);
  // Four seconds allow 16 units, enough to be well through the doorway if it were open. The bot
  // must stay south of the gate's near face at z = -0.5.
  w.runFor(4.0);
  EXPECT_LT(bot.transform().position().z, -0.5f);

  // Compared again after the gate has opened, to show that the mesh itself was left alone.
  const int polygons = a->nav->polygonCount();
  gate.setEnabled(false);  // the gate opens
  EXPECT_EQ(a->nav->pathExists(south, north), PathReach::Whole);
  // The doorway lies on the straight line, so the length is the plain distance from z = -5 to z =
  // 5.
  EXPECT_NEAR(a->nav->pathLength(south, north).length, 10.0f, 0.5f);
  ASSERT_TRUE(bot.setDestination(north));
  w.runFor(6.0);
  EXPECT_NEAR(glm::distance(bot.transform().position(), north), 0.0f, 0.2f);
  EXPECT_EQ(a->nav->polygonCount(), polygons);
  gate.setEnabled(true);
  // Shutting the gate works the same way, here asked from the other side.
  EXPECT_EQ(a->nav->pathExists(north, south), PathReach::None);
}

TEST_F(NavigationTest, AQueryStoppedByACapIsPartialNotMissing) {
  struct Case {
    const char* name;
    int maxPathPolygons;
    int maxSearchNodes;
    PathReach open;    // the gate open: 10 units through the doorway
    PathReach closed;  // the gate shut: the south half holds no way north
  };
  // The two caps differ with the gate shut. A path limit of one polygon cuts the open route short,
  // but the search still completes and can say None. With four search nodes the search gives up
  // either way, so it can only say Partial.
  const Case cases[] = {
      {"within the caps", 256, 2048, PathReach::Whole, PathReach::None},
      {"a walk longer than a path holds", 1, 2048, PathReach::Partial, PathReach::None},
      {"a search out of nodes", 256, 4, PathReach::Partial, PathReach::Partial},
  };
  const Vec3 south(0.0f, 0.0f, -5.0f);
  const Vec3 north(0.0f, 0.0f, 5.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = arena({.maxPathPolygons = c.maxPathPolygons, .maxSearchNodes = c.maxSearchNodes});
    NavMeshObstacle& gate = gatedArena(a->world);
    ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
    EXPECT_EQ(a->nav->pathExists(south, north), c.closed);
    gate.setEnabled(false);
    const NavPath open = a->nav->pathLength(south, north);
    EXPECT_EQ(open.reach, c.open);
    EXPECT_EQ(a->nav->pathExists(south, north), c.open);
    if (c.open == PathReach::Whole) {
      EXPECT_NEAR(open.length, 10.0f, 0.5f);
    } else {
      // A partial path's length covers only the part that was found, so it falls short of the full
      // 10.
      EXPECT_LT(open.length, 9.5f);
    }
    // Within one polygon no cap is met.
    EXPECT_EQ(a->nav->pathExists(south, south + Vec3(0.2f, 0.0f, 0.0f)), PathReach::Whole);
  }
}

TEST_F(NavigationTest, AgentsKeepApart) {
  auto a = arena();
  World& w = a->world;
  box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(30.0f, 1.0f, 30.0f));
  ASSERT_TRUE(a->nav->build(NavMeshSettings{}).ok());
  // The two walk at each other along the same line and swap places: 12 units, about 3 of the 8
  // seconds.
  NavMeshAgent& one = agent(w, Vec3(-6.0f, 0.0f, 0.0f));
  NavMeshAgent& two = agent(w, Vec3(6.0f, 0.0f, 0.0f));
  one.setDestination(Vec3(6.0f, 0.0f, 0.0f));
  two.setDestination(Vec3(-6.0f, 0.0f, 0.0f));
  float closest = 100.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    w.step(kFrame);
    // Sampled on each frame, since the end positions alone would not show whether they passed
    // through each other.
    closest = std::min(closest, glm::distance(one.transform().position(), two.transform().position()));
  }
  EXPECT_GT(closest, 0.8f);  // two radii of 0.5, a little give allowed
  EXPECT_NEAR(one.transform().position().x, 6.0f, 0.3f);
  EXPECT_NEAR(two.transform().position().x, -6.0f, 0.3f);
}

TEST_F(NavigationTest, QueriesAndTheCache) {
  auto first = arena();
  box(first->world, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
  ASSERT_TRUE(first->nav->build(NavMeshSettings{}).ok());
  EXPECT_FALSE(first->nav->loadedFromCache());
  EXPECT_GT(first->nav->polygonCount(), 0);

  NavMeshHit hit;
  // The point hangs 1 above the floor, within the 1.5 reach. The two failing samples are 5 above
  // the floor and 30 beyond its edge at x = 10.
  ASSERT_TRUE(first->nav->samplePosition(Vec3(2.0f, 1.0f, 3.0f), 1.5f, hit));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
  EXPECT_NEAR(hit.distance, 1.0f, 0.15f);
  EXPECT_FALSE(first->nav->samplePosition(Vec3(2.0f, 5.0f, 3.0f), 1.5f, hit));
  EXPECT_FALSE(first->nav->samplePosition(Vec3(40.0f, 0.0f, 0.0f), 3.0f, hit));
  for (int i = 0; i < 20; ++i) {
    Vec3 p;
    ASSERT_TRUE(first->nav->randomPointNear(Vec3(0.0f), 3.0f, p));
    // Only the horizontal distance is held to the radius, with a small allowance for the mesh's
    // precision; height is checked apart.
    EXPECT_LE(glm::length(Vec3(p.x, 0.0f, p.z)), 3.0f + 0.15f);
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
  }

  // A different world with equal geometry and settings finds the first one's file, so the match
  // depends on content and not on the world.
  auto second = arena();
  box(second->world, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
  ASSERT_TRUE(second->nav->build(NavMeshSettings{}).ok());
  EXPECT_TRUE(second->nav->loadedFromCache());
  EXPECT_EQ(second->nav->polygonCount(), first->nav->polygonCount());
  // Other settings are other geometry as far as the cache goes.
  NavMeshSettings wide;
  wide.agentRadius = 1.0f;
  ASSERT_TRUE(second->nav->build(wide).ok());
  EXPECT_FALSE(second->nav->loadedFromCache());
  // A damaged cache file is ignored and rebuilt over.
  for (const auto& f : std::filesystem::directory_iterator(cacheDir)) {
    std::filesystem::resize_file(f.path(), std::filesystem::file_size(f.path()) / 2);
  }
  auto third = arena();
  box(third->world, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
  ASSERT_TRUE(third->nav->build(NavMeshSettings{}).ok());
  EXPECT_FALSE(third->nav->loadedFromCache());
}

// The baked layer: read before the user's cache, never written; a damaged baked file is
// built past, into the user's cache.
TEST_F(NavigationTest, BakedMeshesAreReadFirstAndNeverWritten) {
  const std::filesystem::path baked = cacheDir / "baked";
  const std::filesystem::path user = cacheDir / "user";
  auto floor = [](World& w) { box(w, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f)); };
  // Sets up an arena by hand because arena() would replace the cache folder. Both folders lie
  // under cacheDir, so the fixture's destructor removes them.
  auto withFolders = [&](const std::filesystem::path& cache, const std::filesystem::path& bakedFolder) {
    auto a = std::make_unique<Arena>();
    addPhysics(a->world);
    a->nav = &addNavigation(a->world, NavigationOptions{.cacheFolder = cache, .bakedFolder = bakedFolder});
    floor(a->world);
    return a;
  };
  // Makes the baked file by using that folder as an ordinary cache, with no baked layer of its
  // own.
  auto baker = withFolders(baked, std::filesystem::path());
  ASSERT_TRUE(baker->nav->build(NavMeshSettings{}).ok());
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(baked), {}), 1);

  auto firstRun = withFolders(user, baked);
  ASSERT_TRUE(firstRun->nav->build(NavMeshSettings{}).ok());
  // A mesh from the baked folder counts as loaded too. The user's folder is not even created,
  // since nothing had to be built.
  EXPECT_TRUE(firstRun->nav->loadedFromCache());
  EXPECT_EQ(firstRun->nav->polygonCount(), baker->nav->polygonCount());
  EXPECT_FALSE(std::filesystem::exists(user));

  for (const auto& f : std::filesystem::directory_iterator(baked)) {
    // Losing a single byte is enough for the file to be rejected.
    std::filesystem::resize_file(f.path(), std::filesystem::file_size(f.path()) - 1);
  }
  auto damaged = withFolders(user, baked);
  ASSERT_TRUE(damaged->nav->build(NavMeshSettings{}).ok());
  EXPECT_FALSE(damaged->nav->loadedFromCache());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user), {}), 1);
  // The baked file is still damaged, so this load comes from the copy that the previous build left
  // in the user's folder.
  auto again = withFolders(user, baked);
  ASSERT_TRUE(again->nav->build(NavMeshSettings{}).ok());
  EXPECT_TRUE(again->nav->loadedFromCache());
}

// With no colliders in the world, build() must report the reason and leave no mesh behind.
TEST_F(NavigationTest, EmptyArenaFailsWithAReason) {
  auto a = arena();
  const Status s = a->nav->build(NavMeshSettings{});
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("no walkable geometry"), std::string::npos);
  EXPECT_FALSE(a->nav->hasMesh());
}

}  // namespace
}  // namespace skirmish
