/*
 * Advances the animators once a frame and keeps parsed controllers by path, so animators naming
 * the same file share one. remove only blanks a slot and animate compacts the list after its pass,
 * which keeps the indexes steady while event handlers switch animators on and off.
 */
#include "platform/animation/animation_system.h"

#include <algorithm>

#include "platform/animation/animator.h"

namespace skirmish {

void AnimationSystem::animate(float dt) {
  // Index loop: an event may enable or disable animators while we go.
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (a != nullptr && a->isActiveAndEnabled()) a->advance(dt);
  }
  if (dirty_) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    dirty_ = false;
  }
}

Result<std::shared_ptr<const AnimatorController>> AnimationSystem::controller(std::string_view path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  auto json = world_->assets().file(path);
  if (!json) return Result<std::shared_ptr<const AnimatorController>>::failure(json.error());
  auto parsed = AnimatorController::parse(*json.value(), std::string(path));
  // Only a successful parse is kept; a file that failed is read again at the next request.
  if (parsed) cache_.emplace(std::string(path), parsed.value());
  return parsed;
}

void AnimationSystem::add(Animator& animator) {
  // Adding twice has no effect. After a remove the old slot is null, so the animator joins again
  // at the end of the order.
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) {
    animators_.push_back(&animator);
  }
}

void AnimationSystem::remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  *it = nullptr;
  dirty_ = true;
}

std::size_t AnimationSystem::animatorCount() const {
  return static_cast<std::size_t>(
      std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a != nullptr; }));
}

AnimationSystem& addAnimation(World& world) {
  if (AnimationSystem* existing = world.system<AnimationSystem>()) return *existing;
  return world.addSystem(std::make_unique<AnimationSystem>(world));
}

void registerAnimationComponents(ComponentRegistry& registry) { registry.add<Animator>("Animator"); }

}  // namespace skirmish
