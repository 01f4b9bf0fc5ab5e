/*
 * Flattens a world's object tree into unit shapes with model matrices. collectWorld empties the
 * list and walks each root depth first; an object gives its mesh, or its collider when it has no
 * enabled mesh, and its beam as well. Everything ends in DrawList::add, with capsules and bones
 * first split into spheres and cylinders. The collector holds only references, so the colours and
 * the list must outlive it.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/beam_effect.h"
#include "platform/render/materials.h"
#include "platform/render/mesh_materials.h"

namespace skirmish {

namespace {

// Segments shorter than this have no reliable direction to divide out: a capsule then becomes one
// sphere and a beam is not drawn.
constexpr float kMinLength = 1e-4f;

// The rotation that turns +y onto `direction` (unit length).
Quat fromUp(const Vec3& direction) {
  // The cosine of the angle from up. Near 1 or -1 the cross product shrinks towards zero and
  // cannot be normalised, so those cases return no turn or a half turn directly. For +x the cosine
  // is 0, giving a 90 degree turn about -z.
  const float d = glm::dot(kUp, direction);
  if (d > 0.9999f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), kRight);
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(kUp, direction)));
}

Mat4 pose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  // Applied to a point from right to left: scale in the shape's own axes, then rotate, then move.
  return glm::scale(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

class Collector {
 public:
  Collector(const MaterialColours& colours, DrawList& out) : colours_(colours), out_(out) {}

  void visit(const GameObject& object) {
    // Returning here skips the children too, so a whole inactive branch costs one test.
    if (!object.activeInHierarchy()) return;
    const MeshMaterials* mesh = object.getComponent<MeshMaterials>();
    // An enabled mesh takes the place of the collider, so an object is not drawn twice; a disabled
    // mesh lets the collider show.
    if (mesh != nullptr && mesh->enabled()) {
      drawMesh(object, *mesh);
    } else if (const Collider* collider = object.getComponent<Collider>()) {
      if (!collider->isTrigger() && layerDrawn(object.layer()))
        drawCollider(*collider, colours_.colourOfObject(object.transform()));
    }
    if (const BeamEffect* beam = object.getComponent<BeamEffect>(); beam != nullptr && beam->enabled()) drawBeam(*beam);
    for (const Transform* child : object.transform().children()) visit(child->gameObject());
  }

 private:
  bool layerDrawn(int layer) const {
    // The range test comes first because shifting by a negative or too large count is undefined.
    // Layer 3 is drawn when bit 3 (value 8) is set.
    return layer >= 0 && layer < 32 && (colours_.colliderLayers() >> layer & 1u) != 0;
  }

  Vec4 colourOf(const MeshMaterials& mesh) const {
    // Only the first material decides the colour.
    return mesh.materials().empty() ? colours_.colour("") : colours_.colour(mesh.materials().front());
  }

  void drawMesh(const GameObject& object, const MeshMaterials& mesh) {
    const Vec4 colour = colourOf(mesh);
    if (colour.a <= 0.0f) return;
    const Transform& t = object.transform();
    const Vec3 scale = t.lossyScale();
    switch (mesh.shape()) {
      case MeshMaterials::Shape::Box:
        return out_.add(UnitShape::Box, pose(t.position(), t.rotation(), scale * mesh.size()), colour);
      case MeshMaterials::Shape::Sphere:
        // The size's x is the diameter, but the object's scale still applies per axis, so an
        // uneven scale gives an ellipsoid.
        return out_.add(UnitShape::Sphere, pose(t.position(), t.rotation(), scale * mesh.size().x), colour);
      case MeshMaterials::Shape::Capsule:
        // Here x is the diameter, halved to a radius, and y the full height along the local y
        // axis.
        return out_.capsule(t.position(), t.rotation(), mesh.size().x * 0.5f * scale.x, mesh.size().y * scale.y, 1,
                            colour);
      case MeshMaterials::Shape::Bones:
        return drawBones(mesh, colour);
      case MeshMaterials::Shape::None:
        // This path skips the trigger and layer tests of visit, and uses the mesh's colour.
        if (const Collider* collider = object.getComponent<Collider>()) drawCollider(*collider, colour);
        return;
    }
  }

  void drawBones(const MeshMaterials& mesh, const Vec4& colour) {
    for (const MeshMaterials::Bone& bone : mesh.bones()) {
      const GameObject* b = bone.object.get();
      if (b == nullptr || !b->activeInHierarchy()) continue;
      const Transform* parent = b->transform().parent();
      const Vec3 end = b->transform().position();
      // A bone is drawn from its parent's position to its own. Without a parent both ends meet,
      // which leaves a single sphere.
      out_.capsule(parent != nullptr ? parent->position() : end, end, bone.radius, colour);
    }
  }

  void drawCollider(const Collider& collider, const Vec4& colour) {
    if (!collider.enabled() || colour.a <= 0.0f) return;
    const ColliderShape s = collider.worldShape();
    const Vec3 centre = collider.worldCenter();
    const Quat rotation = collider.worldRotation();
    switch (s.kind) {
      case ShapeKind::Box:
        // The unit box has edge 1, so half extents are doubled to full edges.
        return out_.add(UnitShape::Box, pose(centre, rotation, s.halfExtents * 2.0f), colour);
      case ShapeKind::Sphere:
        return out_.add(UnitShape::Sphere, pose(centre, rotation, Vec3(s.radius * 2.0f)), colour);
      case ShapeKind::Capsule:
        return out_.capsule(centre, rotation, s.radius, s.height, s.direction, colour);
    }
  }

  void drawBeam(const BeamEffect& beam) {
    if (!beam.showing()) return;
    Vec4 colour = beam.materials().empty() ? colours_.colour("") : colours_.colour(beam.materials().front());
    // The fade multiplies the material's own alpha, so a half transparent beam at opacity 0.5 is
    // drawn at 0.25.
    colour.a *= beam.opacity();
    if (colour.a <= 0.0f) return;
    const Vec3 along = beam.end() - beam.start();
    const float length = glm::length(along);
    if (length < kMinLength) return;
    // The cylinder sits at the midpoint with its y axis along the beam: from the origin to (4, 0,
    // 0) at width 0.08, the centre is (2, 0, 0) and the scale (0.08, 4, 0.08).
    out_.add(UnitShape::Cylinder,
             pose((beam.start() + beam.end()) * 0.5f, fromUp(along / length), Vec3(beam.width(), length, beam.width())),
             colour);
  }

  const MaterialColours& colours_;
  DrawList& out_;
};

}  // namespace

void DrawList::capsule(const Vec3& a, const Vec3& b, float radius, const Vec4& colour) {
  const float diameter = radius * 2.0f;
  add(UnitShape::Sphere, pose(a, Quat(1.0f, 0.0f, 0.0f, 0.0f), Vec3(diameter)), colour);
  const Vec3 along = b - a;
  const float length = glm::length(along);
  if (length < kMinLength) return;
  add(UnitShape::Sphere, pose(b, Quat(1.0f, 0.0f, 0.0f, 0.0f), Vec3(diameter)), colour);
  add(UnitShape::Cylinder, pose((a + b) * 0.5f, fromUp(along / length), Vec3(diameter, length, diameter)), colour);
}

void DrawList::capsule(const Vec3& centre, const Quat& rotation, float radius, float height, int direction,
                       const Vec4& colour) {
  Vec3 axis(0.0f);
  // A direction outside 0 to 2 falls back to y, which keeps the index within the vector.
  axis[direction < 0 || direction > 2 ? 1 : direction] = 1.0f;
  // The height includes both round ends: height 2 with radius 0.5 puts the sphere centres 0.5
  // either side of the middle. A height below the diameter gives 0, so a sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  const Vec3 offset = rotation * (axis * half);
  capsule(centre - offset, centre + offset, radius, colour);
}

void collectWorld(World& world, const MaterialColours& colours, DrawList& out) {
  out.clear();
  Collector collector(colours, out);
  for (const GameObject* root : world.roots()) collector.visit(*root);
}

}  // namespace skirmish
