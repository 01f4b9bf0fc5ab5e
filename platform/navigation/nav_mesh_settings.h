#pragma once
// How a navigation mesh is built: the agent it is made for and the voxel size.

#include <cstdint>

#include "platform/physics/layer_matrix.h"

namespace skirmish {

struct NavMeshSettings {
  float agentRadius = 0.5f;               // units; walls are kept this far from the mesh edge
  float agentHeight = 2.0f;               // units of headroom needed
  float agentMaxClimb = 0.4f;             // highest ledge walked up, units
  float agentMaxSlope = 45.0f;            // degrees
  float cellSize = 0.2f;                  // horizontal voxel size, units (smaller: finer and slower)
  float cellHeight = 0.1f;                // vertical voxel size, units
  LayerMask walkableLayers = kAllLayers;  // layers whose static colliders are geometry
};

// Mixes the settings into a geometry hash, so a cached mesh is only reused for the same
// geometry and the same settings.
std::uint64_t hashSettings(std::uint64_t hash, const NavMeshSettings& settings);

}  // namespace skirmish
