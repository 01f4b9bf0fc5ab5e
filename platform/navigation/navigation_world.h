#pragma once
// The navigation of one game world: its arena's navigation mesh (Detour), the queries game
// code needs, and one crowd that moves every NavMeshAgent. The mesh is built when a scene
// with a NavMeshSurface has loaded (or loaded from the cache by geometry hash), logged as
// "navmesh: N polygons, M ms", and dropped when the scene unloads.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/math.h"
#include "common/result.h"
#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh_cache.h"
#include "platform/navigation/nav_mesh_settings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace skirmish {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;
struct NavGeometry;

struct NavigationOptions {
  std::filesystem::path cacheFolder = NavMeshCache::defaultFolder();  // empty: no cache
  // The content tools' meshes, read first: none (the default) takes the world's assets'
  // navmesh/ folder; an empty path, no baked meshes.
  std::optional<std::filesystem::path> bakedFolder;
  int maxAgents = 64;  // crowd size, fixed at the mesh build
  // The caps of one path query: the polygons a path may hold (1 or more) and the nodes
  // its search may visit (4..65535; Detour's pool breaks below 4). A query that meets one
  // answers PathReach::Partial.
  int maxPathPolygons = 256;
  int maxSearchNodes = 2048;
};

// How far a path query got.
enum class PathReach {
  None,     // no walk: an end is off the mesh, there is no mesh, or the search saw every
            // polygon it can reach and the goal is not among them (a closed gate)
  Partial,  // a cap stopped it: the walk holds more than maxPathPolygons polygons (the goal
            // is reachable), or the search ran out of nodes first (it may be)
  Whole,    // a walk from one point to the other
};

struct NavPath {
  PathReach reach = PathReach::None;
  float length = 0.0f;  // of the straightened walk; when Partial, of the part found; 0 when None
};

struct NavMeshHit {
  Vec3 position{0.0f};  // on the mesh
  float distance = 0.0f;
};

class NavigationWorld final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "navigation"; }
  NavigationWorld(World& world, NavigationOptions options);
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // Builds (or loads) the mesh from the world's static geometry now and places every
  // enabled agent on it. Replaces an earlier mesh. Cost: milliseconds to seconds by arena
  // size and cell size; once per arena.
  Status build(const NavMeshSettings& settings);
  bool hasMesh() const { return mesh_ != nullptr; }
  int polygonCount() const { return polygons_; }
  // Whether the last build came from the cache.
  bool loadedFromCache() const { return fromCache_; }

  // --- queries (each a few Detour calls; no allocation)
  // The mesh point nearest to `position` within `maxDistance` units (a box of that half
  // size around it, then the true distance). False off the mesh or without one.
  bool samplePosition(const Vec3& position, float maxDistance, NavMeshHit& hit) const;
  // Whether agents can walk from one point to the other (both snapped to the mesh within
  // 2 units); closed gates block. Cost: one search of up to maxSearchNodes polygons.
  PathReach pathExists(const Vec3& from, const Vec3& to) const;
  // The walk as pathExists finds it, with its length. Cost: pathExists, then a pass over
  // the path's polygons.
  NavPath pathLength(const Vec3& from, const Vec3& to) const;
  // The corners of that walk (of the part found when Partial), both ends included, written
  // into `out` up to its size: how many were written, 0 without a walk. No allocation.
  int pathCorners(const Vec3& from, const Vec3& to, std::span<Vec3> out) const;
  // A uniformly chosen mesh point within `radius` units of `center` horizontally (drawn
  // from the world's random source, so a run repeats). False when a few dozen draws find
  // no mesh there.
  bool randomPointNear(const Vec3& center, float radius, Vec3& out) const;

  // --- WorldSystem: the crowd moves after the update calls.
  void animate(float dt) override;
  void sceneLoaded(int buildIndex) override;
  void sceneUnloading() override;

  // Engine side.
  void addAgent(NavMeshAgent& agent);
  void removeAgent(NavMeshAgent& agent);
  void agentSettingsChanged(NavMeshAgent& agent);
  bool setAgentGoal(NavMeshAgent& agent);
  void stopAgent(NavMeshAgent& agent);
  bool warpAgent(NavMeshAgent& agent, const Vec3& position);
  Vec3 agentVelocity(const NavMeshAgent& agent) const;
  float agentRemainingDistance(const NavMeshAgent& agent) const;
  void obstacleChanged(NavMeshObstacle& obstacle);

 private:
  struct Snapped;
  bool snap(const Vec3& p, const Vec3& halfExtents, Snapped& out) const;
  NavPath findPath(const Vec3& from, const Vec3& to, bool measure, int* cornerCount = nullptr) const;
  Status adopt(std::vector<unsigned char> data, const NavMeshSettings& settings);
  void placeAgent(NavMeshAgent& agent);
  void applyObstacle(const NavMeshObstacle& obstacle);
  void clear();

  World& world_;
  NavigationOptions options_;
  NavMeshCache cache_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  int polygons_ = 0;
  bool fromCache_ = false;
  std::vector<NavMeshAgent*> agents_;              // enabled agents, on the mesh or waiting for one
  std::vector<std::uint64_t> gateObstacles_;       // obstacles present at the build (slot << 32 | generation)
  mutable std::vector<unsigned int> pathScratch_;  // polygon refs of one path or gate query
  mutable std::vector<float> cornerScratch_;       // the straightened path's corners (x, y, z)
};

// Adds navigation to `world` (cache in the default folder unless given).
NavigationWorld& addNavigation(World& world, NavigationOptions options = {});
// "NavMeshSurface", "NavMeshObstacle", "NavMeshAgent".
void registerNavigationComponents(ComponentRegistry& registry);

}  // namespace skirmish
