#pragma once
// What one frame draws of the world, as a list of unit shapes with their poses and colours.
// The window turns it into draw calls; headless code and tests can read it the same way.
//
//   DrawList list;                        // keep it: its buffers are reused frame to frame
//   collectWorld(world, colours, list);   // every frame
//
// Unit shapes, each centred on its origin: a box of edge 1, a sphere of diameter 1, a
// cylinder of diameter 1 and height 1 along y. A capsule is a cylinder and two spheres.

#include <cstdint>
#include <vector>

#include "common/math.h"

namespace skirmish {

class World;
class MaterialColours;

enum class UnitShape : std::uint8_t { Box, Sphere, Cylinder };

struct ShapeDraw {
  UnitShape shape = UnitShape::Box;
  Mat4 model{1.0f};
  Vec4 colour{1.0f};
};

class DrawList {
 public:
  // Empties the list and keeps its storage.
  void clear() { shapes_.clear(); }
  const std::vector<ShapeDraw>& shapes() const { return shapes_; }

  void add(UnitShape shape, const Mat4& model, const Vec4& colour) { shapes_.push_back({shape, model, colour}); }
  // A capsule of a radius from point a to point b (a sphere when they meet).
  void capsule(const Vec3& a, const Vec3& b, float radius, const Vec4& colour);
  // A capsule centred at `centre`, turned by `rotation`, along its local axis 0 x, 1 y, 2 z.
  void capsule(const Vec3& centre, const Quat& rotation, float radius, float height, int direction, const Vec4& colour);

 private:
  std::vector<ShapeDraw> shapes_;
};

// Fills `out` with what `world` shows now: meshes (`MeshMaterials` shapes, skeletons, or
// their object's collider), solid colliders on the colours' collider layers, and beams.
// Only active objects and enabled components; fully transparent colours are left out. No
// allocation once the list has grown to the scene's size.
void collectWorld(World& world, const MaterialColours& colours, DrawList& out);

}  // namespace skirmish
