/*
 * Turns a world's static colliders into one list of world-space vertices and triangle indices, and
 * adds the footprints of its obstacles as gates. gatherNavGeometry picks the colliders, and
 * addCollider builds each as a small mesh around its own centre, then moves it into the world and
 * appends it. The hash covers the resulting numbers together with the settings, so equal input in
 * equal order gives an equal hash.
 */
#include "platform/navigation/nav_geometry.h"

#include <cmath>

#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"

namespace skirmish {

namespace {
// Both counts fix the size of a round mesh: 8 rows of 8 points plus two poles make 66 points and
// 128 triangles.
constexpr int kSegments = 8;  // around a sphere or capsule
constexpr int kRings = 4;     // per hemisphere

// Points of a convex shape in its own frame, then hulled by a fixed face list.
struct Mesh {
  std::vector<Vec3> points;
  std::vector<int> tris;
};

// Bits 0, 1 and 2 of a corner's index choose the positive side in x, y and z: corner 5 is (+x, -y,
// +z). The face list depends on this numbering. Each face becomes two triangles.
void boxMesh(const Vec3& h, Mesh& m) {
  for (int i = 0; i < 8; ++i) {
    m.points.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  }
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : kFaces) m.tris.insert(m.tris.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
}

// A sphere cut at the equator and pulled apart by `stretch` along Y: a capsule.
void roundMesh(float radius, float stretch, Mesh& m) {
  const float pi = glm::pi<float>();
  m.points.emplace_back(0.0f, radius + stretch, 0.0f);
  for (int ring = 1; ring < 2 * kRings; ++ring) {
    const float polar = pi * static_cast<float>(ring) / static_cast<float>(2 * kRings);
    const float y = radius * std::cos(polar) + (ring <= kRings ? stretch : -stretch);
    for (int s = 0; s < kSegments; ++s) {
      const float around = 2.0f * pi * static_cast<float>(s) / kSegments;
      m.points.emplace_back(radius * std::sin(polar) * std::cos(around), y,
                            radius * std::sin(polar) * std::sin(around));
    }
    if (ring == kRings) {  // the equator twice: once per hemisphere
      for (int s = 0; s < kSegments; ++s) {
        const float around = 2.0f * pi * static_cast<float>(s) / kSegments;
        m.points.emplace_back(radius * std::cos(around), -stretch, radius * std::sin(around));
      }
    }
  }
  m.points.emplace_back(0.0f, -radius - stretch, 0.0f);
  // Rings 1 to 7 with the equator repeated give 8 rows. The band between the two equator rows is
  // the capsule's straight wall; with a stretch of 0 it collapses into triangles without area.
  const int rows = 2 * kRings;  // rows of ring points (the equator counted twice)
  const int last = static_cast<int>(m.points.size()) - 1;
  // Index 0 is the top pole, hence the 1. The modulo joins the last segment to the first: at(0, 8)
  // is point 1 again.
  auto at = [](int row, int s) { return 1 + row * kSegments + (s % kSegments); };
  for (int s = 0; s < kSegments; ++s) {
    m.tris.insert(m.tris.end(), {0, at(0, s), at(0, s + 1)});
    for (int row = 0; row + 1 < rows; ++row) {
      m.tris.insert(m.tris.end(),
                    {at(row, s), at(row + 1, s), at(row + 1, s + 1), at(row, s), at(row + 1, s + 1), at(row, s + 1)});
    }
    m.tris.insert(m.tris.end(), {last, at(rows - 1, s + 1), at(rows - 1, s)});
  }
}

// Round meshes are built along Y; this turns Y onto X for direction 0 and onto Z for 2.
Quat axisFromY(int direction) {
  if (direction == 0) return angleAxis(-90.0f, Vec3(0.0f, 0.0f, 1.0f));
  if (direction == 2) return angleAxis(90.0f, Vec3(1.0f, 0.0f, 0.0f));
  return kIdentityRotation;
}
}  // namespace

// Takes the running hash as its start value, so calls can be chained over several blocks of data.
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

void NavGeometry::addCollider(const Collider& collider) {
  const ColliderShape shape = collider.worldShape();
  Mesh m;
  Quat local = kIdentityRotation;
  switch (shape.kind) {
    case ShapeKind::Box:
      boxMesh(shape.halfExtents, m);
      break;
    case ShapeKind::Sphere:
      roundMesh(shape.radius, 0.0f, m);
      break;
    case ShapeKind::Capsule:
      // `height` includes both caps: height 2 and radius 0.5 give a stretch of 0.5 and tips at ±1.
      // A capsule shorter than its diameter becomes a sphere.
      roundMesh(shape.radius, std::max(0.0f, shape.height / 2.0f - shape.radius), m);
      local = axisFromY(shape.direction);
      break;
  }
  const Vec3 centre = collider.worldCenter();
  const Quat rotation = collider.worldRotation() * local;
  // Taken before the new points go in: mesh indices start at 0 and must be shifted past the
  // vertices of earlier colliders.
  const int base = static_cast<int>(vertexCount());
  for (const Vec3& p : m.points) {
    const Vec3 w = centre + rotation * p;
    vertices.insert(vertices.end(), {w.x, w.y, w.z});
  }
  auto point = [&](int i) {
    const std::size_t k = static_cast<std::size_t>(base + i) * 3;
    return Vec3(vertices[k], vertices[k + 1], vertices[k + 2]);
  };
  for (std::size_t t = 0; t < m.tris.size(); t += 3) {
    int a = m.tris[t];
    int b = m.tris[t + 1];
    int c = m.tris[t + 2];
    // The walkable test reads the winding: keep every face's normal pointing out.
    const Vec3 n = glm::cross(point(b) - point(a), point(c) - point(a));
    // The shapes are convex around their centre, so an outward normal points the same way as the
    // line from the centre to the face. A negative dot product means the winding is reversed, and
    // swapping two corners turns it round.
    if (glm::dot(n, (point(a) + point(b) + point(c)) / 3.0f - centre) < 0.0f) std::swap(b, c);
    triangles.insert(triangles.end(), {base + a, base + b, base + c});
  }
}

std::uint64_t NavGeometry::hash(const NavMeshSettings& settings) const {
  std::uint64_t h = fnv1a(kFnvOffset, vertices.data(), vertices.size() * sizeof(float));
  h = fnv1a(h, triangles.data(), triangles.size() * sizeof(int));
  for (const NavGateArea& g : gates) {
    h = fnv1a(h, g.corners, sizeof(g.corners));
    h = fnv1a(h, &g.minY, sizeof(float));
    h = fnv1a(h, &g.maxY, sizeof(float));
  }
  return hashSettings(h, settings);
}

// Takes only colliders that are active, solid and without a rigidbody, on one of the given layers.
// Capsule movers are left out even without a body.
NavGeometry gatherNavGeometry(const World& world, LayerMask walkableLayers) {
  NavGeometry geometry;
  std::vector<Collider*> colliders;
  world.findObjectsOfType<Collider>(colliders);
  for (const Collider* c : colliders) {
    if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedRigidbody() != nullptr) continue;
    if (dynamic_cast<const CapsuleMover*>(c) != nullptr) continue;
    if ((walkableLayers & layerBit(c->gameObject().layer())) == 0) continue;
    geometry.addCollider(*c);
  }
  std::vector<NavMeshObstacle*> obstacles;
  // Inactive obstacles are included too, so a gate whose object is switched off at this moment
  // still gets its area. The layer mask does not apply to gates.
  world.findObjectsOfType<NavMeshObstacle>(obstacles, true);
  for (const NavMeshObstacle* o : obstacles) geometry.gates.push_back(o->footprint());
  return geometry;
}

}  // namespace skirmish
