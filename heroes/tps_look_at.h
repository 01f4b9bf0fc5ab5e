#pragma once
// The third-person aim solver: after each frame's animation it bends the spine bones so
// the aim origin (the muzzle) points at the target, then lets a worn item follow the pose.

#include <vector>

#include "platform/engine.h"

namespace skirmish {

class Character;

class TPSLookAt : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void lateUpdate() override;

  Ref<GameObject> target;
  Ref<GameObject> aim;
  int iterations = 10;
  float weight = 0.1f;
  std::vector<Ref<GameObject>> boneTransforms;

 private:
  void bend(Transform& bone, const Transform& from, const Vec3& to) const;

  Ref<Character> character_;
};

}  // namespace skirmish
