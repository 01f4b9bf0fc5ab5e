/*
 * Aims by small repeated corrections: each pass turns every bone a fraction of the way that would
 * bring the aim origin onto the target. It runs in lateUpdate because the animator's pose must
 * already be in place, and the follower comes last so that it sees the bent pose.
 */
#include "heroes/tps_look_at.h"

#include "heroes/align_bones.h"
#include "heroes/character.h"
#include "heroes/character_controller_m.h"

namespace skirmish {

void TPSLookAt::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("target", target);
  config.object("aim", aim);
  config.get("iterations", iterations);
  config.get("weight", weight);
  config.objects("boneTransforms", boneTransforms);
}

void TPSLookAt::awake() { character_ = gameObject().getComponentInParent<Character>(true); }

void TPSLookAt::bend(Transform& bone, const Transform& from, const Vec3& to) const {
  const Vec3 wanted = to - from.position();
  // A target on top of the origin has no direction, and normalizing a zero vector would give NaN
  // rotations.
  if (glm::length(wanted) < 1e-4f) return;
  const Quat turn = glm::rotation(glm::normalize(from.forward()), glm::normalize(wanted));
  // With weight 0.1 a 30 degree error gives a 3 degree turn. It is applied on the left, so it
  // turns the bone in world space.
  bone.setRotation(glm::slerp(kIdentityRotation, turn, weight) * bone.rotation());
}

void TPSLookAt::lateUpdate() {
  const Character* hero = character_.get();
  const GameObject* origin = aim.get();
  const GameObject* goal = target.get();
  if (hero == nullptr || hero->death || origin == nullptr || goal == nullptr) return;
  const Vec3 to = goal->transform().position();
  for (int i = 0; i < iterations; ++i) {
    for (const Ref<GameObject>& b : boneTransforms) {
      if (GameObject* bone = b.get()) bend(bone->transform(), origin->transform(), to);
    }
  }
  if (const CharacterControllerM* controller = hero->characterController.get()) {
    if (AlignBones* follower = controller->alignBones.get()) follower->Follow();
  }
}

}  // namespace skirmish
