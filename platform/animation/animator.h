#pragma once
// The "Animator" component: runs one controller (platform/animation/animator_controller.h)
// on its object. Scene settings: {"type": "Animator", "controller": "animators/<path>.json",
// "applyRootMotion": false, "enabled": true}.
//
// Each frame, in the world's animation step (after update calls and routines, before late
// calls), the animation system advances every enabled animator of an active object:
//   1. each layer takes the transitions whose conditions hold, follows its clip time, and
//      collects the events its clip time passed (time order, layer order);
//   2. triggers used by a transition are cleared (every layer of that frame may use them);
//   3. the bones are posed from the keys, root motion is applied when switched on;
//   4. the events call `invokeMethod(method)` on every enabled component of this object.
// Late calls may then still move bones; the next frame poses them again from the rest pose.
// A disabled animator (or one on a hidden object) keeps its state and fires nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace skirmish {

class Animator final : public Component {
 public:
  // Reads "controller" (required), "applyRootMotion" and "enabled"; a controller that does
  // not load fails the file's load with the controller file and field named.
  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

  // --- controller
  // Loads "animators/..." through the world's assets (cached per world by the animation
  // system) and starts every layer in its default state. On failure the animator keeps its
  // previous controller.
  Status setController(std::string_view path);
  // Shares a parsed controller; null leaves the animator without one (it then does nothing).
  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // --- parameters
  // Setting a name the controller lacks, or holds with another type, changes nothing and is
  // logged once per name (the same name is a trigger on some controllers and a bool on
  // others). No allocation except for that first log.
  void setFloat(std::string_view name, float value);
  // Moves the float towards `value` with a critically damped spring of `dampTime` seconds,
  // by `deltaTime` seconds (pass the frame time). dampTime <= 0 sets it at once.
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void setInteger(std::string_view name, int value);
  void setBool(std::string_view name, bool value);
  // A trigger stays set until a transition uses it (then it is cleared) or it is reset.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  // Current values; 0 / false for a name the controller lacks (not logged).
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool getBool(std::string_view name) const;  // bools, and whether a trigger is set
  bool hasParameter(std::string_view name, AnimatorParameterType type) const;

  // --- states
  // Jumps to a state of the layer at a normalized time; its events from that time on fire as
  // it plays. False (and logged once) for an unknown state or layer.
  bool play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  // "" without a controller or for a layer out of range.
  const std::string& currentStateName(int layer = 0) const;
  bool isInState(std::string_view stateName, int layer = 0) const { return currentStateName(layer) == stateName; }
  // Seconds of clip time in the state / clip length: 0 on entry, 1 after one pass, 2.5 in
  // the middle of a loop's third pass; a finished one-shot keeps growing past 1.
  float normalizedTime(int layer = 0) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }
  // 0..1: how much a layer's pose overrides the layers below it (for its masked bones).
  void setLayerWeight(int layer, float weight);
  float layerWeight(int layer) const;

  bool applyRootMotion() const { return applyRootMotion_; }
  void setApplyRootMotion(bool on) { applyRootMotion_ = on; }

  // Finds the bones again by name below this object (after the hierarchy changed). Bones
  // are otherwise found on the first frame; their pose then is their rest pose.
  void rebindBones();

  // Advances by `dt` seconds and fires the events passed. Called by the animation system
  // once a frame; tests and tools may call it on an animator of a world without one.
  void advance(float dt);

 private:
  struct ParameterValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float velocity = 0.0f;     // of the damped float
    std::uint32_t usedBy = 0;  // layers whose transition took this trigger this frame
  };
  struct LayerRun {
    int state = 0;
    float time = 0.0f;  // clip seconds since entering the state
    bool fresh = true;  // entered since the last advance: events at its start time fire
    float weight = 1.0f;
  };
  struct BoneBinding {
    Ref<GameObject> object;
    Vec3 restPosition{0.0f};
    Quat restRotation = kIdentityRotation;
    Vec3 restScale{1.0f};
  };

  ParameterValue* parameter(std::string_view name, AnimatorParameterType type);
  const ParameterValue* parameter(std::string_view name, AnimatorParameterType type) const;
  // True the first time for a name (and records it): each name is logged once.
  bool firstWarning(std::string_view name);
  void warn(std::string_view name, std::string_view problem);
  void registerWithSystem(bool add);

  void advanceLayer(std::size_t layerIndex, float dt);
  const AnimatorTransition* readyTransition(std::size_t layerIndex) const;
  const AnimatorTransition* nextExit(std::size_t layerIndex, float until, float& at) const;
  bool conditionsHold(const AnimatorTransition& t, std::size_t layerIndex) const;
  void enter(std::size_t layerIndex, const AnimatorTransition& t);
  void passTime(std::size_t layerIndex, const AnimationClip* clip, float from, float to);
  void collectEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
  void moveRoot(const AnimationClip& clip, float from, float to);

  void bindBones();
  void restPose();
  void applyPose();
  void dispatchEvents();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<ParameterValue> values_;
  std::vector<LayerRun> layers_;
  std::vector<BoneBinding> bones_;
  bool bonesBound_ = false;
  bool applyRootMotion_ = false;
  std::vector<const std::string*> pendingEvents_;  // capacity kept between frames
  bool eventOverflowLogged_ = false;
  std::vector<std::string> warned_;
};

}  // namespace skirmish
