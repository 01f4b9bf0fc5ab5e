/*
 * Runs the Recast pipeline from triangles to one tile of Detour data: voxels, filtered spans, a
 * compact field, regions, contours, polygons and height detail. Each stage reads the result of the
 * one before, so the order is fixed, and the first failure returns a message while the smart
 * pointers free what was made. Gate footprints are marked between erosion and region building,
 * which gives them polygons whose flags can be changed later.
 */
#include "platform/navigation/nav_mesh_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <cmath>
#include <memory>

namespace skirmish {

namespace {
// Above this a cell size is surely a units mistake (and the build would take minutes).
constexpr long long kMaxCells = 4096LL * 4096LL;

// Recast objects must go back through their own free functions, so one deleter has an overload for
// each type and an early return leaks nothing.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

using DataResult = Result<std::vector<unsigned char>>;
}  // namespace

DataResult buildNavMeshData(const NavGeometry& g, const NavMeshSettings& s) {
  if (g.triangleCount() == 0) return DataResult::failure("navmesh: no walkable geometry on the walkable layers");
  // Written as a negated comparison so that NaN is refused too, before the divisions below.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return DataResult::failure("navmesh: cell sizes must be above 0");
  rcContext ctx(false);
  const int nverts = static_cast<int>(g.vertexCount());
  const int ntris = static_cast<int>(g.triangleCount());

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast wants whole cells. Headroom and radius round up and climb rounds down, so rounding
  // never lets the agent through a tighter place: with the defaults 2.0 / 0.1 gives 20 cells, 0.4
  // / 0.1 gives 4, and 0.5 / 0.2 = 2.5 becomes 3 cells, or 0.6 units.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas count cells: at a cell size of 0.2, 64 cells are 2.56 square units, below which
  // an isolated region is dropped, and regions under 400 cells (16 square units) are merged into
  // neighbours where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is the most vertices Detour accepts in a polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(g.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Widened before multiplying, as the product of two large int sizes could overflow. At a cell
  // size of 0.2 the limit equals a square of about 819 units a side.
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
    return DataResult::failure("navmesh: the geometry spans too many cells; raise cellSize");
  }

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return DataResult::failure("navmesh: out of memory for the height field");
  }
  // Triangles start as unwalkable and only those within the slope limit are marked. Steep ones are
  // still rasterized, so they stand as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nverts, g.triangles.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nverts, g.triangles.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    return DataResult::failure("navmesh: rasterizing failed");
  }
  // Low steps within the climb height become walkable first; then spans beside a drop and spans
  // without headroom lose that mark. Running the first filter last could bring back spans the
  // others had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return DataResult::failure("navmesh: compacting the height field failed");
  }
  // The compact field holds its own copy of what it needs, so the large height field can go before
  // the next allocations.
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return DataResult::failure("navmesh: erosion failed");
  // Gates get their own area, so their polygons can be switched off alone.
  for (const NavGateArea& gate : g.gates) {
    float quad[12];
    for (int i = 0; i < 4; ++i) {
      quad[i * 3] = gate.corners[i].x;
      quad[i * 3 + 1] = gate.corners[i].y;
      quad[i * 3 + 2] = gate.corners[i].z;
    }
    // The lower bound drops by the climb height to catch floor voxels slightly below the gate:
    // with a climb of 4 cells of 0.1, a gate from 0 to 3 marks floors from -0.4 to 3. Cells
    // already unwalkable stay so.
    rcMarkConvexPolyArea(&ctx, quad, 4, gate.minY - cfg.walkableClimb * cfg.ch, gate.maxY, kNavGateArea, *chf);
  }
  if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return DataResult::failure("navmesh: building regions failed");
  }
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return DataResult::failure("navmesh: building contours failed");
  }
  RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
    return DataResult::failure("navmesh: building polygons failed");
  }
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    return DataResult::failure("navmesh: building the detail mesh failed");
  }
  if (mesh->npolys == 0) return DataResult::failure("navmesh: no walkable surface for this agent");
  // The query filter accepts only polygons with the walk flag, so each needs it set here. Gates
  // start open; NavigationWorld adds the blocked flag once the mesh is in use.
  for (int i = 0; i < mesh->npolys; ++i) {
    mesh->flags[i] = mesh->areas[i] == kNavGateArea ? (kNavFlagWalk | kNavFlagGate) : kNavFlagWalk;
  }

  // Polygon vertices are in cells from `bmin`, hence `cs` and `ch` go along. The agent sizes here
  // are world units, unlike the cell counts in `cfg`.
  dtNavMeshCreateParams params{};
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, mesh->bmin);
  rcVcopy(params.bmax, mesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return DataResult::failure("navmesh: making the Detour data failed");
  // Detour allocated the block, so it is copied out and released with dtFree.
  std::vector<unsigned char> out(data, data + size);
  dtFree(data);
  return out;
}

}  // namespace skirmish
