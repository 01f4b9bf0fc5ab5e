#pragma once
// Which camera the renderer draws through: among the active and enabled `Camera`s, the
// one enabled last (widgets take the pointer in the same order). Switching cameras is
// enabling one or hiding another; nothing else needs telling.

#include <vector>

#include "platform/engine/world.h"
#include "platform/render/camera.h"

namespace skirmish {

// The cameras of a world in the order they were enabled (they join and leave themselves).
class CameraOrder final : public WorldSystem {
 public:
  void add(Camera& camera);
  void remove(Camera& camera);
  // The camera enabled last, or null when none is enabled.
  Camera* last() const { return cameras_.empty() ? nullptr : cameras_.back(); }

 private:
  std::vector<Camera*> cameras_;
};

// Adds the camera order to a world once (later calls return the same one). Add it before a
// scene loads: cameras enabled earlier are not known to it.
CameraOrder& addCameraOrder(World& world);

// The drawing camera, or null (the renderer then clears to its background colour).
Camera* activeCamera(World& world);

}  // namespace skirmish
