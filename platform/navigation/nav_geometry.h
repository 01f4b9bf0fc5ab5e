#pragma once
// The triangles a navigation mesh is built from, gathered from a world's static colliders,
// and the footprints of the gates that may block it later.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/math.h"
#include "platform/navigation/nav_mesh_settings.h"

namespace skirmish {

class World;
class Collider;

// A gate's footprint: a convex quad in XZ and the height range it covers.
struct NavGateArea {
  Vec3 corners[4];
  float minY = 0.0f;
  float maxY = 0.0f;
};

struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex, world units
  std::vector<int> triangles;   // three vertex indices each, wound so normals face out
  std::vector<NavGateArea> gates;

  std::size_t vertexCount() const { return vertices.size() / 3; }
  std::size_t triangleCount() const { return triangles.size() / 3; }
  // Adds a collider's shape as a closed convex mesh.
  void addCollider(const Collider& collider);
  // Content hash: the same geometry, gates and settings give the same number.
  std::uint64_t hash(const NavMeshSettings& settings) const;
};

// Enabled solid colliders without a body on active objects of the walkable layers, and
// every NavMeshObstacle (enabled or not: an open gate can close again).
NavGeometry gatherNavGeometry(const World& world, LayerMask walkableLayers);

// FNV-1a over raw bytes; chained through `hash`.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size);

}  // namespace skirmish
