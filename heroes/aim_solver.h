#pragma once
// The third-person aim solver: after each frame's animation it bends the spine bones so
// the aim origin (the muzzle) points at the target, then lets a worn item follow the pose.

#include <vector>

#include "platform/engine.h"

namespace skirmish {

class Character;

class AimSolver : public Component {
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
  // The same bending on a chain of bones (each the parent of the next, the aim origin
  // below the last), worked on world poses held here and written back once.
  bool bendChain(const Transform& from, const Vec3& to) const;

  Ref<Character> character_;
};

}  // namespace skirmish
