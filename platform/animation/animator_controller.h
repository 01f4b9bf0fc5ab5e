#pragma once
// An animator controller: the parsed, read-only form of one file under assets/animators/
// (format in platform/animation.h). One controller is shared by every animator that uses
// it; the animators keep their own parameter values, states and times.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/math.h"
#include "common/result.h"
#include "platform/engine/assets.h"

namespace skirmish {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// "float", "int", "bool", "trigger".
std::string_view parameterTypeName(AnimatorParameterType type);

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into AnimatorController::parameters()
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int to = 0;  // state index in the same layer
  bool hasExitTime = false;
  float exitTime = 0.0f;                      // normalized time of the source state (1 = one clip length)
  bool canTransitionToSelf = false;           // any-state transitions only
  std::vector<AnimatorCondition> conditions;  // all must hold
};

struct VectorKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};

struct RotationKey {
  float time = 0.0f;
  Quat value = kIdentityRotation;
};

// The keys of one bone in one clip; an empty key list leaves that channel alone.
struct BoneCurve {
  int bone = 0;                       // index into AnimatorController::bones()
  std::vector<VectorKey> position;    // offset added to the rest position
  std::vector<RotationKey> rotation;  // applied after the rest rotation
  std::vector<VectorKey> scale;       // factor on the rest scale
};

struct AnimationEvent {
  float time = 0.0f;  // clip seconds, 0..length
  std::string method;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds at speed 1, > 0
  bool loop = false;
  std::vector<BoneCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<VectorKey> rootMotion;   // root position over the clip, in the object's axes
};

struct AnimatorState {
  std::string name;
  int clip = -1;                                // -1: an empty state of 1 s that poses nothing
  float speed = 1.0f;                           // >= 0
  std::vector<AnimatorTransition> transitions;  // checked in order
};

struct AnimatorLayer {
  std::string name;
  float weight = 1.0f;
  std::vector<bool> boneMask;  // per controller bone; empty: every bone
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // checked before the current state's own
  // -1 when the layer has no such state.
  int stateIndex(std::string_view name) const;
  bool affects(int bone) const { return boneMask.empty() || boneMask[static_cast<std::size_t>(bone)]; }
};

// A bone some clip animates, and which of its channels any clip touches (only those are
// reset to the rest pose each frame, so other code may own the rest).
struct AnimatedBone {
  std::string name;  // "" is the animator's own object
  bool position = false;
  bool rotation = false;
  bool scale = false;
};

class AnimatorController {
 public:
  // Parses a controller file. `file` names it in errors, which read
  // "<file> field '<path>': <problem>", e.g. "animators/a.json field 'layers[0].states[1].clip':
  // names no clip 'Run'".
  static Result<std::shared_ptr<const AnimatorController>> parse(const Json& json, std::string file);

  const std::string& file() const { return file_; }
  const std::vector<AnimatorParameterDef>& parameters() const { return parameters_; }
  const std::vector<AnimationClip>& clips() const { return clips_; }
  const std::vector<AnimatedBone>& bones() const { return bones_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  // -1 when the controller has no such parameter. Linear in the parameter count; no allocation.
  int parameterIndex(std::string_view name) const;

 private:
  friend class ControllerParser;
  std::string file_;
  std::vector<AnimatorParameterDef> parameters_;
  std::vector<AnimationClip> clips_;
  std::vector<AnimatedBone> bones_;
  std::vector<AnimatorLayer> layers_;
};

}  // namespace skirmish
