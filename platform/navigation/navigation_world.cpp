/*
 * Owns the Detour mesh, query and crowd of a world and moves its agents. A build loads or makes
 * the tile data, adopts it, flags the gates and then places the listed agents; each later frame
 * `animate` passes outside moves to the crowd, steps it and writes the results to the objects.
 * Mesh, query and crowd are made and freed together, and an agent's `crowdIndex_` is valid only
 * while they last. Path queries are const but share scratch buffers, so they must not overlap.
 */
#include "platform/navigation/navigation_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/invariant.h"
#include "platform/navigation/nav_geometry.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_builder.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/navigation/nav_mesh_surface.h"

namespace skirmish {

static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "path scratch holds 32-bit polygon refs");

namespace {
constexpr int kMaxGatePolygons = 256;
// Lets an agent with a stopping distance of 0 arrive, since it rarely lands exactly on its goal.
constexpr float kArriveEpsilon = 0.05f;
// Half extents: a point snaps within a box of 4 units a side centred on it.
const Vec3 kSnapExtents(2.0f, 2.0f, 2.0f);

// The generation tells a new object in a reused slot from the old one, and a key can outlive its
// object where a pointer would dangle. Slot 3, generation 2 gives 0x300000002.
std::uint64_t keyOf(const Object& o) { return (std::uint64_t{o.slot()} << 32) | o.generation(); }

Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

bool insideQuad(const NavGateArea& area, float x, float z) {
  // Convex quad, either winding: the point is on one side of every edge.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec3& a = area.corners[i];
    const Vec3& b = area.corners[(i + 1) % 4];
    const float cross = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
    const int s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
    // A point on an edge's line counts for neither side, so the border is inside. For the square
    // (0,0), (2,0), (2,2), (0,2), the point (3,1) gives +2 on the first edge and -2 on the second,
    // and is outside.
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

dtCrowdAgentParams paramsFor(NavMeshAgent& agent) {
  dtCrowdAgentParams p{};
  p.radius = agent.radius();
  p.height = agent.height();
  p.maxAcceleration = agent.acceleration();
  p.maxSpeed = agent.speed();
  // Both ranges grow with the radius: 0.5 looks 6 units around for neighbours and 15 units along
  // the path for shortcuts.
  p.collisionQueryRange = agent.radius() * 12.0f;
  p.pathOptimizationRange = agent.radius() * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Slot 0 of the avoidance settings and of the query filters is the one `adopt` fills in.
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2.0f;
  p.queryFilterType = 0;
  p.userData = &agent;
  return p;
}
}  // namespace

// A mesh point and its polygon; Detour uses ref 0 for no polygon.
struct NavigationWorld::Snapped {
  dtPolyRef ref = 0;
  float pos[3] = {0, 0, 0};
};

NavigationWorld::NavigationWorld(World& world, NavigationOptions options)
    : world_(world),
      options_(std::move(options)),
      cache_(options_.cacheFolder, options_.bakedFolder.value_or(world.assets().root() / "navmesh")),
      filter_(std::make_unique<dtQueryFilter>()) {
  // A polygon passes with an included flag and no excluded one: an open gate (0x03) does, a closed
  // one (0x07) doesn't.
  filter_->setIncludeFlags(kNavFlagWalk);
  filter_->setExcludeFlags(kNavFlagBlocked);
  SKIRMISH_ASSERT(options_.maxPathPolygons >= 1, "a path holds at least one polygon");
  SKIRMISH_ASSERT(options_.maxSearchNodes >= 4 && options_.maxSearchNodes <= 65535, "search nodes are 4..65535");
  // Shared by the gate query and findPath, so it fits the larger of the two.
  pathScratch_.resize(static_cast<std::size_t>(std::max(kMaxGatePolygons, options_.maxPathPolygons)));
  // A straightened path has at most one corner per polygon, and the goal.
  cornerScratch_.resize((static_cast<std::size_t>(options_.maxPathPolygons) + 1) * 3);
}

NavigationWorld::~NavigationWorld() { clear(); }

// Crowd and query point into the mesh, so they are freed before it; the Detour free functions
// accept null, which makes a repeated or half-finished clear fine. `agents_` is kept, so the next
// build can place the same agents again.
void NavigationWorld::clear() {
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  dtFreeCrowd(crowd_);
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  crowd_ = nullptr;
  query_ = nullptr;
  mesh_ = nullptr;
  polygons_ = 0;
  gateObstacles_.clear();
}

// ---------------------------------------------------------------- building

Status NavigationWorld::build(const NavMeshSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const NavGeometry geometry = gatherNavGeometry(world_, settings.walkableLayers);
  const std::uint64_t hash = geometry.hash(settings);
  Status adopted = Status::failure("navmesh: not built");
  fromCache_ = false;
  // Cached data that `adopt` turns down is not an error; the mesh is then built anew.
  if (auto cached = cache_.load(hash)) {
    adopted = adopt(std::move(*cached), settings);
    fromCache_ = adopted.ok();
  }
  if (!fromCache_) {
    auto built = buildNavMeshData(geometry, settings);
    if (!built) {
      // A failed build leaves no mesh at all rather than one from earlier geometry.
      clear();
      return built.status();
    }
    // Stored before the data is moved into `adopt`. A write that fails costs only the cache, and
    // an empty folder means none was wanted.
    if (!cache_.store(hash, built.value()) && !cache_.folder().empty()) {
      world_.log().warn("navmesh: could not write the cache in {}", cache_.folder().string());
    }
    adopted = adopt(std::move(built.value()), settings);
    if (!adopted) return adopted;
  }
  // Inactive obstacles are included because their footprints were cut into the mesh as well. This
  // follows `adopt`, whose clear empties `gateObstacles_`.
  std::vector<NavMeshObstacle*> obstacles;
  world_.findObjectsOfType<NavMeshObstacle>(obstacles, true);
  for (NavMeshObstacle* o : obstacles) {
    gateObstacles_.push_back(keyOf(*o));
    applyObstacle(*o);
  }
  // Covers agents enabled before there was a mesh and those the clear took out of the old crowd;
  // goals not yet reached are resumed.
  for (NavMeshAgent* a : agents_) placeAgent(*a);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  world_.log().info("navmesh: {} polygons, {} ms", polygons_, ms.count());
  return Status::success();
}

Status NavigationWorld::adopt(std::vector<unsigned char> data, const NavMeshSettings& settings) {
  clear();
  mesh_ = dtAllocNavMesh();
  // The mesh will release the tile with dtFree, so the bytes must sit in memory from dtAlloc, not
  // in the vector.
  auto* buffer = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
  if (mesh_ == nullptr || buffer == nullptr) {
    dtFree(buffer);
    clear();
    return Status::failure("navmesh: out of memory");
  }
  std::memcpy(buffer, data.data(), data.size());
  if (dtStatusFailed(mesh_->init(buffer, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    // The mesh takes over the buffer only when init succeeds, so after a failure it is still ours
    // to free.
    dtFree(buffer);
    clear();
    return Status::failure("navmesh: the mesh data is not valid");
  }
  query_ = dtAllocNavMeshQuery();
  crowd_ = dtAllocCrowd();
  // Sizes the crowd's neighbour grid: an agent radius of 0.5 gives 2, one of 1.5 gives 3.
  const float maxRadius = std::max(2.0f, settings.agentRadius * 2.0f);
  if (query_ == nullptr || crowd_ == nullptr || dtStatusFailed(query_->init(mesh_, options_.maxSearchNodes)) ||
      !crowd_->init(options_.maxAgents, maxRadius, mesh_)) {
    clear();
    return Status::failure("navmesh: out of memory for queries");
  }
  *crowd_->getEditableFilter(0) = *filter_;
  // Starts from Detour's defaults and changes only the sampling values, then writes them back to
  // the slot the agents use.
  dtObstacleAvoidanceParams avoidance;
  std::memcpy(&avoidance, crowd_->getObstacleAvoidanceParams(0), sizeof(avoidance));
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 7;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 3;
  crowd_->setObstacleAvoidanceParams(0, &avoidance);
  const dtNavMesh* constMesh = mesh_;
  const dtMeshTile* tile = constMesh->getTile(0);
  polygons_ = tile != nullptr && tile->header != nullptr ? tile->header->polyCount : 0;
  return Status::success();
}

void NavigationWorld::sceneLoaded(int buildIndex) {
  (void)buildIndex;
  // A scene without a surface gets no mesh, and a failed build is logged while the scene goes on
  // without navigation.
  if (const NavMeshSurface* surface = world_.findObjectOfType<NavMeshSurface>()) {
    if (Status s = build(surface->settings()); !s) world_.log().error("{}", s.error());
  }
}

void NavigationWorld::sceneUnloading() { clear(); }

// ---------------------------------------------------------------- gates

void NavigationWorld::obstacleChanged(NavMeshObstacle& obstacle) {
  // Without a mesh there is nothing to flag; the build reads each obstacle's state later.
  if (mesh_ == nullptr) return;
  if (std::find(gateObstacles_.begin(), gateObstacles_.end(), keyOf(obstacle)) == gateObstacles_.end()) {
    if (obstacle.isActiveAndEnabled()) {
      world_.log().warn("navmesh: obstacle '{}' came after the build; it blocks nothing until the next one",
                        obstacle.gameObject().name());
    }
    return;
  }
  applyObstacle(obstacle);
}

void NavigationWorld::applyObstacle(const NavMeshObstacle& obstacle) {
  const NavGateArea area = obstacle.footprint();
  Vec3 lo(area.corners[0].x, area.minY, area.corners[0].z);
  Vec3 hi = lo;
  for (const Vec3& c : area.corners) {
    lo = glm::min(lo, Vec3(c.x, area.minY, c.z));
    hi = glm::max(hi, Vec3(c.x, area.maxY, c.z));
  }
  const Vec3 centre = (lo + hi) * 0.5f;
  // Padding makes sure the flat polygons are caught: a gate of x -2..2, y 0..3, z -0.5..0.5
  // searches half extents of (2.1, 2.5, 0.6).
  const Vec3 half = (hi - lo) * 0.5f + Vec3(0.1f, 1.0f, 0.1f);
  // The default filter also returns blocked polygons. With `filter_` a closed gate would not be
  // found and could never open again.
  const dtQueryFilter everything;
  int count = 0;
  query_->queryPolygons(&centre.x, &half.x, &everything, pathScratch_.data(), &count, kMaxGatePolygons);
  const bool blocked = obstacle.isActiveAndEnabled();
  for (int i = 0; i < count; ++i) {
    const dtPolyRef ref = pathScratch_[static_cast<std::size_t>(i)];
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) || poly->getArea() != kNavGateArea) continue;
    // Averages the vertices to get the polygon's centre, which decides the gate it belongs to when
    // padded boxes overlap.
    float c[3] = {0, 0, 0};
    for (int v = 0; v < poly->vertCount; ++v) dtVadd(c, c, &tile->verts[poly->verts[v] * 3]);
    dtVscale(c, c, 1.0f / static_cast<float>(poly->vertCount));
    if (!insideQuad(area, c[0], c[2])) continue;  // a neighbouring gate's polygon
    // Flags are written whole, so applying an obstacle twice gives the same result.
    mesh_->setPolyFlags(ref, blocked ? (kNavFlagWalk | kNavFlagGate | kNavFlagBlocked) : (kNavFlagWalk | kNavFlagGate));
  }
}

// ---------------------------------------------------------------- queries

bool NavigationWorld::snap(const Vec3& p, const Vec3& halfExtents, Snapped& out) const {
  if (query_ == nullptr) return false;
  // The search can succeed and still find nothing in the box, so the ref is tested as well.
  return dtStatusSucceed(query_->findNearestPoly(&p.x, &halfExtents.x, filter_.get(), &out.ref, out.pos)) &&
         out.ref != 0;
}

bool NavigationWorld::samplePosition(const Vec3& position, float maxDistance, NavMeshHit& hit) const {
  if (!(maxDistance > 0.0f)) return false;
  Snapped s;
  if (!snap(position, Vec3(maxDistance), s)) return false;
  const float d = glm::distance(toVec(s.pos), position);
  // The search box reaches beyond the allowed distance at its corners: for 2 units they are about
  // 3.46 away.
  if (d > maxDistance) return false;
  hit.position = toVec(s.pos);
  hit.distance = d;
  return true;
}

NavPath NavigationWorld::findPath(const Vec3& from, const Vec3& to, bool measure, int* cornerCount) const {
  Snapped a;
  Snapped b;
  if (!snap(from, kSnapExtents, a) || !snap(to, kSnapExtents, b)) return {};
  const int cap = options_.maxPathPolygons;
  int count = 0;
  const dtStatus status = query_->findPath(a.ref, b.ref, a.pos, b.pos, filter_.get(), pathScratch_.data(), &count, cap);
  if (dtStatusFailed(status) || count == 0) return {};
  // Detour ends a search that missed the goal at the polygon nearest to it.
  const bool reached = !dtStatusDetail(status, DT_PARTIAL_RESULT);
  NavPath path;
  // A goal reached with a full buffer is Partial, as the stored polygons stop short of it. A goal
  // missed because the nodes ran out is Partial too, since a route may exist; only a search that
  // ran to its end proves None.
  if (reached) {
    path.reach = dtStatusDetail(status, DT_BUFFER_TOO_SMALL) ? PathReach::Partial : PathReach::Whole;
  } else {
    path.reach = dtStatusDetail(status, DT_OUT_OF_NODES) ? PathReach::Partial : PathReach::None;
  }
  if (!measure || path.reach == PathReach::None) return path;
  int corners = 0;
  // When the polygon list is cut short, Detour clamps the end to the last polygon, so the length
  // covers only that part.
  query_->findStraightPath(a.pos, b.pos, pathScratch_.data(), count, cornerScratch_.data(), nullptr, nullptr, &corners,
                           cap + 1);
  for (std::size_t i = 1; i < static_cast<std::size_t>(corners); ++i) {
    path.length += dtVdist(&cornerScratch_[(i - 1) * 3], &cornerScratch_[i * 3]);
  }
  if (cornerCount != nullptr) *cornerCount = corners;
  return path;
}

PathReach NavigationWorld::pathExists(const Vec3& from, const Vec3& to) const {
  return findPath(from, to, false).reach;
}

NavPath NavigationWorld::pathLength(const Vec3& from, const Vec3& to) const { return findPath(from, to, true); }

int NavigationWorld::pathCorners(const Vec3& from, const Vec3& to, std::span<Vec3> out) const {
  int corners = 0;
  // Leaves the corners in `cornerScratch_`, start point first, for the copy below; without a path
  // the count stays 0. Corners that don't fit in `out` are dropped.
  findPath(from, to, true, &corners);
  const std::size_t written = std::min(out.size(), static_cast<std::size_t>(corners));
  for (std::size_t i = 0; i < written; ++i) {
    out[i] = Vec3(cornerScratch_[i * 3], cornerScratch_[i * 3 + 1], cornerScratch_[i * 3 + 2]);
  }
  return static_cast<int>(written);
}

bool NavigationWorld::randomPointNear(const Vec3& center, float radius, Vec3& out) const {
  if (!(radius > 0.0f) || query_ == nullptr) return false;
  // Rejection sampling over the disc: uniform over the walkable part of it, and never
  // outside it (Detour's own pick spreads over whole polygons, which may be far larger).
  constexpr int kTries = 32;
  constexpr float kOnMesh = 0.25f;
  Random& random = world_.random();
  for (int i = 0; i < kTries; ++i) {
    const float angle = random.range(0.0f, 2.0f * glm::pi<float>());
    // The square root spreads points evenly by area: a value of 0.25 gives half the radius, and
    // that inner disc holds a quarter of the area.
    const float r = radius * std::sqrt(random.value());
    const Vec3 candidate = center + Vec3(r * std::cos(angle), 0.0f, r * std::sin(angle));
    Snapped s;
    // The box is narrow sideways but tall, so floors above or below the centre still count.
    if (!snap(candidate, Vec3(kOnMesh, std::max(radius, 2.0f), kOnMesh), s)) continue;
    const Vec3 p = toVec(s.pos);
    // A sideways shift over 0.125 means the candidate itself was off the mesh, and keeping it
    // would crowd points along the edges.
    if (glm::distance(Vec3(p.x, 0.0f, p.z), Vec3(candidate.x, 0.0f, candidate.z)) > kOnMesh * 0.5f) continue;
    out = p;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- agents

void NavigationWorld::addAgent(NavMeshAgent& agent) {
  // The agent stays listed even when it can't be placed, so a later build tries again.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  placeAgent(agent);
}

void NavigationWorld::removeAgent(NavMeshAgent& agent) {
  if (crowd_ != nullptr && agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavigationWorld::placeAgent(NavMeshAgent& agent) {
  // An agent already in the crowd is left alone, so it can't take a second slot.
  if (crowd_ == nullptr || agent.crowdIndex_ >= 0) return;
  const Vec3 feet = agent.transform().position() - Vec3(0.0f, agent.baseOffset(), 0.0f);
  Snapped s;
  const float reach = std::max(2.0f, agent.radius() * 2.0f);
  if (!snap(feet, Vec3(reach, std::max(2.0f, agent.height()), reach), s)) {
    world_.log().warn("navmesh: agent '{}' is not near the mesh", agent.gameObject().name());
    return;
  }
  const dtCrowdAgentParams params = paramsFor(agent);
  const int index = crowd_->addAgent(s.pos, &params);
  if (index < 0) {
    world_.log().warn("navmesh: the crowd is full; agent '{}' stays off the mesh", agent.gameObject().name());
    return;
  }
  agent.crowdIndex_ = index;
  agent.transform().setPosition(toVec(s.pos) + Vec3(0.0f, agent.baseOffset(), 0.0f));
  // Read back from the transform rather than reused, so rounding there doesn't look like a move by
  // game code in `animate`.
  agent.placedAt_ = agent.transform().position();
  if (agent.hasGoal_ && !agent.arrived_) setAgentGoal(agent);
}

void NavigationWorld::agentSettingsChanged(NavMeshAgent& agent) {
  if (crowd_ == nullptr || agent.crowdIndex_ < 0) return;
  const dtCrowdAgentParams params = paramsFor(agent);
  crowd_->updateAgentParameters(agent.crowdIndex_, &params);
}

bool NavigationWorld::setAgentGoal(NavMeshAgent& agent) {
  if (crowd_ == nullptr || agent.crowdIndex_ < 0) return false;
  Snapped s;
  if (!snap(agent.goal_, kSnapExtents, s)) return false;
  agent.goal_ = toVec(s.pos);
  agent.arrived_ = false;
  // A stopped agent only remembers the snapped goal; `setStopped(false)` comes back here to
  // request it.
  if (agent.stopped_) return true;
  return crowd_->requestMoveTarget(agent.crowdIndex_, s.ref, s.pos);
}

void NavigationWorld::stopAgent(NavMeshAgent& agent) {
  if (crowd_ == nullptr || agent.crowdIndex_ < 0) return;
  crowd_->resetMoveTarget(agent.crowdIndex_);
  dtCrowdAgent* a = crowd_->getEditableAgent(agent.crowdIndex_);
  // Clearing the velocities halts the agent at once instead of letting it brake over several
  // frames.
  dtVset(a->vel, 0, 0, 0);
  dtVset(a->dvel, 0, 0, 0);
  dtVset(a->nvel, 0, 0, 0);
}

bool NavigationWorld::warpAgent(NavMeshAgent& agent, const Vec3& position) {
  if (crowd_ == nullptr) return false;
  // Removing and adding again gives the agent a fresh path corridor at the new place. `position`
  // is where the feet go: with a base offset of 1, a warp to height 0 puts the object at 1 before
  // it snaps. If no mesh is near, the object stays there, outside the crowd.
  if (agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agent.transform().setPosition(position + Vec3(0.0f, agent.baseOffset(), 0.0f));
  placeAgent(agent);
  return agent.crowdIndex_ >= 0;
}

Vec3 NavigationWorld::agentVelocity(const NavMeshAgent& agent) const {
  if (crowd_ == nullptr || agent.crowdIndex_ < 0) return Vec3(0.0f);
  return toVec(crowd_->getAgent(agent.crowdIndex_)->vel);
}

float NavigationWorld::agentRemainingDistance(const NavMeshAgent& agent) const {
  if (crowd_ == nullptr || agent.crowdIndex_ < 0) return 0.0f;
  const dtCrowdAgent* a = crowd_->getAgent(agent.crowdIndex_);
  const float* at = a->npos;
  float sum = 0.0f;
  // The crowd keeps just the next few corners. Legs of 3 and 4 units with the goal 5 beyond the
  // last known corner give 12.
  for (int i = 0; i < a->ncorners; ++i) {
    sum += dtVdist(at, &a->cornerVerts[i * 3]);
    at = &a->cornerVerts[i * 3];
  }
  // Past the corners the crowd knows, count the straight line: a lower bound.
  if (a->ncorners == 0 || (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
    sum += glm::distance(toVec(at), agent.goal_);
  }
  return sum;
}

void NavigationWorld::animate(float dt) {
  if (crowd_ == nullptr || dt <= 0.0f) return;
  for (NavMeshAgent* agent : agents_) {
    // Game code moved the object: the agent follows it there.
    if (agent->crowdIndex_ >= 0 && glm::distance(agent->transform().position(), agent->placedAt_) > 1.0e-3f) {
      // The offset comes off here because warpAgent takes a feet position and adds it back.
      warpAgent(*agent, agent->transform().position() - Vec3(0.0f, agent->baseOffset(), 0.0f));
    }
  }
  crowd_->update(dt, nullptr);
  for (NavMeshAgent* agent : agents_) {
    if (agent->crowdIndex_ < 0) continue;
    const dtCrowdAgent* a = crowd_->getAgent(agent->crowdIndex_);
    Transform& t = agent->transform();
    t.setPosition(toVec(a->npos) + Vec3(0.0f, agent->baseOffset(), 0.0f));
    // Marks this position as the crowd's own, so the next frame doesn't take it for an outside
    // move.
    agent->placedAt_ = t.position();
    const Vec3 v = toVec(a->vel);
    // Compares the squared speed, so below 0.1 units per second the heading is kept instead of
    // following jitter.
    if (agent->updateRotation && v.x * v.x + v.z * v.z > 0.01f) {
      const Vec3 e = t.eulerAngles();
      // Yaw 0 faces +z and 90 faces +x. At 120 degrees per second, a frame of 0.05 s turns at most
      // 6 degrees.
      const float target = glm::degrees(std::atan2(v.x, v.z));
      const float turn = std::clamp(deltaAngle(e.y, target), -agent->angularSpeed() * dt, agent->angularSpeed() * dt);
      t.setEulerAngles(Vec3(e.x, e.y + turn, e.z));
    }
    // Until the crowd has a valid path the known corners may not lead to the new goal, so arrival
    // isn't judged before that.
    if (agent->hasGoal_ && !agent->arrived_ && !agent->stopped_ && a->targetState == DT_CROWDAGENT_TARGET_VALID &&
        agentRemainingDistance(*agent) <= std::max(agent->stoppingDistance(), kArriveEpsilon)) {
      // Arriving ends hasPath but keeps the goal, so `destination` still returns it.
      agent->arrived_ = true;
      stopAgent(*agent);
    }
  }
}

}  // namespace skirmish
