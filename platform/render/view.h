#pragma once
// A view to draw through: where the eye is, its view and projection matrices, and the
// world-to-screen mapping that world-space widgets and tests use.

#include <cstdint>

#include "common/math.h"

namespace skirmish {

class Camera;
class Transform;
class World;

// Projections show the world's left-handed axes as they are (+x to the right of a view
// along +z), so they mirror GL's: front faces wind clockwise on screen.
struct View {
  Vec3 eye{0.0f};
  Mat4 view{1.0f};
  Mat4 projection{1.0f};

  // A world point in pixels from the top left of a `size` screen; `visible` is false for a
  // point behind the eye.
  Vec2 toScreen(const Vec3& point, Vec2 size, bool* visible = nullptr) const;
};

// From an object's pose along its forward axis (vertical field of view in degrees), for a
// screen of this width / height.
View viewFrom(const Transform& pose, float fieldOfView, float nearClip, float farClip, float aspect);
// Through a camera.
View cameraView(const Camera& camera, float aspect);

// Above the level, looking straight down, fitted to the bounds of the static solid
// colliders on the collider layers (see materials.h `colliderLayers`; `layerMask` is that
// mask), the longer side across the screen. A world without such colliders gets a view of
// the origin from 50 units up.
View topView(World& world, std::uint32_t layerMask, float aspect);

}  // namespace skirmish
