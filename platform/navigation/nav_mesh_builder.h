#pragma once
// Builds Detour navigation mesh data from triangles with Recast (one tile).

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "platform/navigation/nav_geometry.h"
#include "platform/navigation/nav_mesh_settings.h"

namespace skirmish {

// Polygon areas and flags of our meshes.
constexpr unsigned char kNavGateArea = 2;         // under a gate; everything else is walkable
constexpr unsigned short kNavFlagWalk = 0x01;     // every polygon
constexpr unsigned short kNavFlagGate = 0x02;     // under a gate
constexpr unsigned short kNavFlagBlocked = 0x04;  // under a closed gate: not crossed

// Detour tile data (ready for dtNavMesh::init). Fails on empty geometry, a grid too large
// for the cell size, or geometry with nowhere to walk.
Result<std::vector<unsigned char>> buildNavMeshData(const NavGeometry& geometry, const NavMeshSettings& settings);

}  // namespace skirmish
