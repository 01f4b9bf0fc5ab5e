#pragma once
// Draws a DrawList with OpenGL 3.3: one instanced draw per unit shape, opaque shapes first,
// then see-through ones blended without depth writes; lit by one directional light.
// Needs the window's GL context current. Buffers are kept and grown, never made per frame.

#include <array>
#include <vector>

#include "common/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/view.h"

namespace skirmish {

class ShapeRenderer {
 public:
  // `detail`: the quality level (0..3); rounder spheres and cylinders with each step.
  explicit ShapeRenderer(int detail);
  ~ShapeRenderer();
  ShapeRenderer(const ShapeRenderer&) = delete;
  ShapeRenderer& operator=(const ShapeRenderer&) = delete;

  // Clears to `background` and draws the list through the view. A different `detail`
  // rebuilds the meshes first.
  void draw(const DrawList& list, const View& view, const Vec3& background, Vec2 viewport, int detail);
  // Clears only (no camera).
  void clear(const Vec3& background, Vec2 viewport);

 private:
  struct Mesh {
    unsigned vao = 0;
    unsigned vertices = 0;
    unsigned indices = 0;
    unsigned instances = 0;
    int indexCount = 0;
  };
  struct Instance {
    Mat4 model;
    Vec4 colour;
  };
  static constexpr int kShapes = 3;

  void buildMeshes(int detail);
  void freeMeshes();
  void drawPass(bool transparent);

  unsigned program_ = 0;
  int viewProjection_ = -1;
  int lightDirection_ = -1;
  int eye_ = -1;
  int detail_ = -1;
  std::array<Mesh, kShapes> meshes_{};
  std::array<std::vector<Instance>, kShapes> opaque_;
  std::array<std::vector<Instance>, kShapes> transparent_;
};

}  // namespace skirmish
