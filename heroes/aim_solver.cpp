/*
 * Each late update turns the listed bones by small shares of the remaining error, over several
 * rounds, until the aim origin faces the target. bendChain() does this on copies of the poses when
 * the bones form a simple chain; otherwise lateUpdate() applies bend() to the live transforms,
 * bone by bone. The follower runs last, so it sees the finished pose.
 */
#include "heroes/aim_solver.h"

#include "heroes/bone_follower.h"
#include "heroes/character.h"
#include "heroes/hero_controller.h"

namespace skirmish {

void AimSolver::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("target", target);
  config.object("aim", aim);
  config.get("iterations", iterations);
  config.get("weight", weight);
  config.objects("boneTransforms", boneTransforms);
}

void AimSolver::awake() { character_ = gameObject().getComponentInParent<Character>(true); }

void AimSolver::bend(Transform& bone, const Transform& from, const Vec3& to) const {
  const Vec3 wanted = to - from.position();
  // Too short to give a direction; normalizing it could yield NaN.
  if (glm::length(wanted) < 1e-4f) return;
  const Quat turn = glm::rotation(glm::normalize(from.forward()), glm::normalize(wanted));
  bone.setRotation(glm::slerp(kIdentityRotation, turn, weight) * bone.rotation());
}

// Returns false before any bone is written, so the caller can start the slower way from an
// untouched pose.
bool AimSolver::bendChain(const Transform& from, const Vec3& to) const {
  constexpr std::size_t kMaxBones = 4;
  const std::size_t count = boneTransforms.size();
  if (count == 0 || count > kMaxBones) return false;
  Transform* bones[kMaxBones] = {};
  for (std::size_t k = 0; k < count; ++k) {
    GameObject* bone = boneTransforms[k].get();
    if (bone == nullptr || (k > 0 && bone->transform().parent() != bones[k - 1])) return false;
    bones[k] = &bone->transform();
  }
  if (!from.isChildOf(*bones[count - 1])) return false;
  Quat turned[kMaxBones];
  Vec3 at[kMaxBones];
  for (std::size_t k = 0; k < count; ++k) {
    turned[k] = bones[k]->rotation();
    at[k] = bones[k]->position();
  }
  Vec3 origin = from.position();
  Vec3 facing = from.forward();
  // With weight 0.1 each turn leaves about 0.9 of the angle to a far target: two bones over ten
  // rounds leave 0.9^20, some 12%, so 90 degrees become about 11.
  for (int i = 0; i < iterations; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      const Vec3 wanted = to - origin;
      if (glm::length(wanted) < 1e-4f) continue;
      const Quat turn =
          glm::slerp(kIdentityRotation, glm::rotation(glm::normalize(facing), glm::normalize(wanted)), weight);
      // Bone j turns about itself, carrying every bone below it and the aim origin along.
      for (std::size_t k = j; k < count; ++k) {
        // Renormalized because rounding errors build up over many products.
        turned[k] = glm::normalize(turn * turned[k]);
        if (k > j) at[k] = at[j] + turn * (at[k] - at[j]);
      }
      origin = at[j] + turn * (origin - at[j]);
      facing = turn * facing;
    }
  }
  // Parents first: these are world rotations, and writing a parent afterwards would turn the
  // children already set.
  for (std::size_t k = 0; k < count; ++k) bones[k]->setRotation(turned[k]);
  return true;
}

void AimSolver::lateUpdate() {
  const Character* hero = character_.get();
  const GameObject* origin = aim.get();
  const GameObject* goal = target.get();
  if (hero == nullptr || hero->death || origin == nullptr || goal == nullptr) return;
  const Vec3 to = goal->transform().position();
  if (!bendChain(origin->transform(), to)) {
    for (int i = 0; i < iterations; ++i) {
      for (const Ref<GameObject>& b : boneTransforms) {
        if (GameObject* bone = b.get()) bend(bone->transform(), origin->transform(), to);
      }
    }
  }
  if (const HeroController* controller = hero->characterController.get()) {
    if (BoneFollower* follower = controller->alignBones.get()) follower->Follow();
  }
}

}  // namespace skirmish
