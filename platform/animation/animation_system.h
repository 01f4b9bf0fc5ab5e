#pragma once
// The world system that advances every animator once a frame, and the per-world cache of
// parsed controllers.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine/world.h"

namespace skirmish {

class Animator;

class AnimationSystem final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "animation"; }
  explicit AnimationSystem(World& world) : world_(&world) {}

  // Advances enabled animators of active objects in the order they were enabled.
  void animate(float dt) override;

  // A controller file relative to the assets root, parsed once per world. The error names
  // the file and the field.
  Result<std::shared_ptr<const AnimatorController>> controller(std::string_view path);

  // Animators join on enable and leave on disable (the component does this itself).
  void add(Animator& animator);
  void remove(Animator& animator);
  std::size_t animatorCount() const;

 private:
  World* world_;
  std::vector<Animator*> animators_;  // null entries are removed after the frame's pass
  bool dirty_ = false;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
};

// Adds the animation system to a world once (later calls return the same one). Add it
// when the world is made, before any animator is enabled.
AnimationSystem& addAnimation(World& world);

// Registers "Animator".
void registerAnimationComponents(ComponentRegistry& registry);

}  // namespace skirmish
