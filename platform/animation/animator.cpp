/*
 * Plays a controller on its object: each layer runs a state machine over clips, the clips pose
 * bones, and the clip events passed on the way are called on the object's other components.
 * advance keeps a fixed order: layers move, used triggers clear, the pose is applied, and events
 * go out last because their handlers may change parameters, states or the controller. Setters only
 * store into values_, which conditionsHold reads at the next advance. values_, layers_ and bones_
 * run parallel to the controller's parameters, layers and bones, so they must be rebuilt together
 * when it changes.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_system.h"
#include "platform/animation/clip_sampling.h"
#include "platform/engine/world.h"

namespace skirmish {

namespace {

// Bounds what one frame may do, so that a cycle of transitions in the data or a tiny clip
// under a huge frame cannot stall the world.
constexpr int kMaxTransitionsPerFrame = 8;
// Also the capacity reserved for pendingEvents_, so collecting events does not allocate during a
// frame.
constexpr std::size_t kMaxEventsPerFrame = 256;

// Uses the world's animation system for its cache when there is one; otherwise each call reads and
// parses the file anew and nothing is shared.
Result<std::shared_ptr<const AnimatorController>> loadController(World& world, std::string_view path) {
  if (AnimationSystem* system = world.system<AnimationSystem>()) return system->controller(path);
  auto json = world.assets().file(path);
  if (!json) return Result<std::shared_ptr<const AnimatorController>>::failure(json.error());
  return AnimatorController::parse(*json.value(), std::string(path));
}

const AnimationClip* clipOf(const AnimatorController& controller, const AnimatorState& state) {
  return state.clip < 0 ? nullptr : &controller.clips()[static_cast<std::size_t>(state.clip)];
}

// A state without a clip counts as one second long, so exit times and normalized time still have a
// length to work with.
float lengthOf(const AnimationClip* clip) { return clip != nullptr ? clip->length : 1.0f; }

// Depth first, in child order, inactive objects included.
GameObject* findBelow(const Transform& parent, std::string_view name) {
  // A child is tested before its own subtree, and that subtree before the next sibling: with
  // children A and Spine, a Spine below A wins over the direct child. The first match is taken
  // when names repeat.
  for (Transform* child : parent.children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* deeper = findBelow(*child, name)) return deeper;
  }
  return nullptr;
}

// Static storage, because currentStateName returns a reference that must outlive the call.
const std::string& emptyName() {
  static const std::string empty;
  return empty;
}

}  // namespace

void Animator::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("applyRootMotion", applyRootMotion_);
  std::string path;
  config.require("controller", path);
  // An empty path loads nothing, and the animator then does nothing until setController gives it a
  // controller.
  if (path.empty()) return;
  auto loaded = loadController(world(), path);
  if (!loaded) {
    config.fail("controller", loaded.error());
    return;
  }
  setController(loaded.value());
}

void Animator::onEnable() { registerWithSystem(true); }
void Animator::onDisable() { registerWithSystem(false); }

void Animator::registerWithSystem(bool add) {
  AnimationSystem* system = world().system<AnimationSystem>();
  if (system == nullptr) {
    // The key keeps this warning apart from parameter and state names in warned_, so it is logged
    // once however often the animator is enabled.
    if (add && firstWarning("#system"))
      warn("", "has no animation system in its world (addAnimation); it will not play");
    return;
  }
  if (add) {
    system->add(*this);
  } else {
    system->remove(*this);
  }
}

Status Animator::setController(std::string_view path) {
  auto loaded = loadController(world(), path);
  if (!loaded) return loaded.status();
  setController(loaded.value());
  return Status::success();
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  // The old controller's bones go back to rest, so the new binding reads a clean pose.
  if (controller_ && bonesBound_) restPose();
  controller_ = std::move(controller);
  bones_.clear();
  // Binding waits for the next advance, and the pose the bones have at that moment becomes their
  // rest pose.
  bonesBound_ = false;
  values_.clear();
  layers_.clear();
  // The list is not cleared here, since an event handler may call this while dispatchEvents is
  // walking it. The capacity is already there by then, so the reserve is skipped and the walk
  // stays valid.
  if (pendingEvents_.capacity() < kMaxEventsPerFrame) pendingEvents_.reserve(kMaxEventsPerFrame);
  if (!controller_) return;
  // One value per parameter in the controller's order, because conditions refer to parameters by
  // index.
  for (const AnimatorParameterDef& def : controller_->parameters()) {
    ParameterValue v;
    v.f = def.defaultFloat;
    v.i = def.defaultInt;
    v.b = def.defaultBool;
    values_.push_back(v);
  }
  for (const AnimatorLayer& layer : controller_->layers()) {
    LayerRun run;
    run.state = layer.defaultState;
    run.weight = layer.weight;
    layers_.push_back(run);
  }
}

// ---------------------------------------------------------------- parameters

bool Animator::firstWarning(std::string_view name) {
  if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return false;
  // The record outlives a change of controller and is shared by parameters and states, so a name
  // already logged stays silent afterwards.
  warned_.emplace_back(name);
  return true;
}

void Animator::warn(std::string_view name, std::string_view problem) {
  const std::string file = controller_ ? controller_->file() : std::string("no controller");
  if (name.empty()) {
    world().log().warn("animator of '{}' ({}) {}", gameObject().name(), file, problem);
  } else {
    world().log().warn("animator of '{}' ({}): '{}' {}; ignored", gameObject().name(), file, name, problem);
  }
}

// Null for an unknown name or another type, which turns the calling setter into a no-op. Setters
// use this logging overload; the getters are const and so get the silent one below.
Animator::ParameterValue* Animator::parameter(std::string_view name, AnimatorParameterType type) {
  const int i = controller_ ? controller_->parameterIndex(name) : -1;
  if (i < 0) {
    if (firstWarning(name)) warn(name, "is not a parameter of the controller");
    return nullptr;
  }
  const AnimatorParameterType held = controller_->parameters()[static_cast<std::size_t>(i)].type;
  if (held != type) {
    if (firstWarning(name)) {
      warn(name, "is a " + std::string(parameterTypeName(held)) + " parameter here, not a " +
                     std::string(parameterTypeName(type)));
    }
    return nullptr;
  }
  return &values_[static_cast<std::size_t>(i)];
}

const Animator::ParameterValue* Animator::parameter(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return nullptr;
  const int i = controller_->parameterIndex(name);
  if (i < 0 || controller_->parameters()[static_cast<std::size_t>(i)].type != type) return nullptr;
  return &values_[static_cast<std::size_t>(i)];
}

void Animator::setFloat(std::string_view name, float value) {
  if (ParameterValue* p = parameter(name, AnimatorParameterType::Float)) {
    p->f = value;
    // Drops the speed left from damped calls, so the next damped call starts from rest instead of
    // carrying on the old motion.
    p->velocity = 0.0f;
  }
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  ParameterValue* p = parameter(name, AnimatorParameterType::Float);
  if (p == nullptr) return;
  if (dampTime <= 0.0f) {
    p->f = value;
    p->velocity = 0.0f;
    return;
  }
  // Critically damped spring (the usual smooth-damp approximation): no overshoot, and the
  // same result whatever the frame rate.
  const float omega = 2.0f / dampTime;
  const float x = omega * std::max(0.0f, deltaTime);
  // Close to e^-x without the call to exp. From 0 towards 1 at rest, with dampTime 0.2 and
  // deltaTime 0.1: omega is 10, x is 1, decay is about 0.368, change and temp are both -1, and the
  // float becomes 1 - 2 * 0.368, about 0.26.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = p->f - value;
  const float temp = (p->velocity + omega * change) * deltaTime;
  p->velocity = (p->velocity - omega * temp) * decay;
  p->f = value + (change + temp) * decay;
}

void Animator::setInteger(std::string_view name, int value) {
  if (ParameterValue* p = parameter(name, AnimatorParameterType::Int)) p->i = value;
}

void Animator::setBool(std::string_view name, bool value) {
  if (ParameterValue* p = parameter(name, AnimatorParameterType::Bool)) p->b = value;
}

void Animator::setTrigger(std::string_view name) {
  if (ParameterValue* p = parameter(name, AnimatorParameterType::Trigger)) p->b = true;
}

void Animator::resetTrigger(std::string_view name) {
  if (ParameterValue* p = parameter(name, AnimatorParameterType::Trigger)) p->b = false;
}

float Animator::getFloat(std::string_view name) const {
  const ParameterValue* p = parameter(name, AnimatorParameterType::Float);
  return p != nullptr ? p->f : 0.0f;
}

int Animator::getInteger(std::string_view name) const {
  const ParameterValue* p = parameter(name, AnimatorParameterType::Int);
  return p != nullptr ? p->i : 0;
}

bool Animator::getBool(std::string_view name) const {
  const ParameterValue* p = parameter(name, AnimatorParameterType::Bool);
  if (p == nullptr) p = parameter(name, AnimatorParameterType::Trigger);
  return p != nullptr && p->b;
}

bool Animator::hasParameter(std::string_view name, AnimatorParameterType type) const {
  return parameter(name, type) != nullptr;
}

// ---------------------------------------------------------------- states

bool Animator::play(std::string_view stateName, int layer, float normalizedTime) {
  const bool hasLayer = controller_ && layer >= 0 && layer < layerCount();
  const int state = hasLayer ? controller_->layers()[static_cast<std::size_t>(layer)].stateIndex(stateName) : -1;
  if (state < 0) {
    if (firstWarning(stateName)) warn(stateName, "is not a state of layer " + std::to_string(layer));
    return false;
  }
  const AnimatorLayer& def = controller_->layers()[static_cast<std::size_t>(layer)];
  LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  run.state = state;
  // run.time is in clip seconds, so 0.5 into a clip of 0.8 s starts at 0.4 s; a negative start
  // counts as 0. Transitions are not looked at here: the next advance may leave the state at once
  // if one is ready.
  run.time =
      std::max(0.0f, normalizedTime) * lengthOf(clipOf(*controller_, def.states[static_cast<std::size_t>(state)]));
  run.fresh = true;
  return true;
}

const std::string& Animator::currentStateName(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return emptyName();
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  return controller_->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)].name;
}

float Animator::normalizedTime(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return 0.0f;
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  const AnimatorState& state =
      controller_->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
  return run.time / lengthOf(clipOf(*controller_, state));
}

void Animator::setLayerWeight(int layer, float weight) {
  if (layer >= 0 && layer < layerCount()) layers_[static_cast<std::size_t>(layer)].weight = clampf(weight, 0.0f, 1.0f);
}

float Animator::layerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

// ---------------------------------------------------------------- advancing

void Animator::advance(float dt) {
  if (!controller_ || !isActiveAndEnabled()) return;
  if (!bonesBound_) bindBones();
  pendingEvents_.clear();
  // A negative dt counts as 0. Even with no time to pass, transitions whose conditions hold are
  // taken.
  for (std::size_t i = 0; i < layers_.size(); ++i) advanceLayer(i, std::max(0.0f, dt));
  for (ParameterValue& v : values_) {
    // Only enter sets usedBy, and only on triggers, so plain bools keep their value and a trigger
    // no transition took stays set for a later frame. This comes before dispatchEvents, so a
    // trigger set by an event handler survives until the next advance.
    if (v.usedBy != 0) {
      v.b = false;
      v.usedBy = 0;
    }
  }
  applyPose();
  // Last, so that handlers see the bones in this frame's pose.
  dispatchEvents();
}

void Animator::advanceLayer(std::size_t layerIndex, float dt) {
  const AnimatorLayer& layer = controller_->layers()[layerIndex];
  LayerRun& run = layers_[layerIndex];
  float remaining = dt;
  // Each round takes a transition that is ready now, else the earliest exit within the remaining
  // time, else plays that time out and returns. Once the transition limit is reached, mayMove is
  // false and the round must end in that last branch, so the loop is bounded and the rest of the
  // frame is still played.
  for (int hops = 0;; ++hops) {
    const bool mayMove = hops < kMaxTransitionsPerFrame;
    if (const AnimatorTransition* ready = mayMove ? readyTransition(layerIndex) : nullptr) {
      enter(layerIndex, *ready);
      continue;
    }
    const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
    const AnimationClip* clip = clipOf(*controller_, state);
    // remaining is frame time while until is clip time, hence the factor speed.
    const float until = run.time + remaining * state.speed;
    float exitAt = 0.0f;
    const AnimatorTransition* exit = mayMove ? nextExit(layerIndex, until, exitAt) : nullptr;
    if (exit == nullptr) {
      passTime(layerIndex, clip, run.time, until);
      run.time = until;
      run.fresh = false;
      return;
    }
    // The old state's events up to the exit fire; the rest of the frame plays the new state.
    passTime(layerIndex, clip, run.time, exitAt);
    // Turns the clip time used back into frame time. At run.time 0.3 with speed 2 and 0.1 s
    // remaining, until is 0.5; an exit at 0.4 uses 0.1 / 2 = 0.05 s and leaves 0.05 s for the new
    // state. nextExit finds a point only when until lies past run.time, so speed is above zero
    // here.
    remaining = std::max(0.0f, remaining - (exitAt - run.time) / state.speed);
    run.time = exitAt;
    enter(layerIndex, *exit);
  }
}

bool Animator::conditionsHold(const AnimatorTransition& t, std::size_t layerIndex) const {
  const std::uint32_t layerBit = 1u << layerIndex;
  for (const AnimatorCondition& c : t.conditions) {
    const ParameterValue& v = values_[static_cast<std::size_t>(c.parameter)];
    const bool isInt =
        controller_->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Int;
    const float number = isInt ? static_cast<float>(v.i) : v.f;
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If:
        // A trigger this layer has already taken reads as not set. After layer 0 uses it, usedBy
        // is 1: layer 0 no longer sees it, while layer 1 tests bit 2 and still does.
        holds = v.b && (v.usedBy & layerBit) == 0;
        break;
      case ConditionMode::IfNot:
        holds = !v.b;
        break;
      case ConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case ConditionMode::Less:
        holds = number < c.threshold;
        break;
      case ConditionMode::Equals:
        // The threshold is stored as a float, so it is rounded to the nearest whole number before
        // the int comparison.
        holds = v.i == static_cast<int>(std::lround(c.threshold));
        break;
      case ConditionMode::NotEqual:
        holds = v.i != static_cast<int>(std::lround(c.threshold));
        break;
    }
    if (!holds) return false;
  }
  // An empty condition list holds, which leaves a transition with only an exit time to be decided
  // by time alone.
  return true;
}

// Finds a transition that can be taken at the current time. An exit time already behind counts as
// met: exitTime 0.5 on a clip of 0.8 s is 0.4 s, so a condition that turns true at 0.6 s moves the
// layer at once. Exits still ahead are left to nextExit.
const AnimatorTransition* Animator::readyTransition(std::size_t layerIndex) const {
  const AnimatorLayer& layer = controller_->layers()[layerIndex];
  const LayerRun& run = layers_[layerIndex];
  const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
  const float length = lengthOf(clipOf(*controller_, state));
  auto ready = [&](const AnimatorTransition& t) {
    return (!t.hasExitTime || run.time >= t.exitTime * length) && conditionsHold(t, layerIndex);
  };
  for (const AnimatorTransition& t : layer.anyState) {
    // Without the self test, an any-state transition on a bool that stays true would restart its
    // target state over and over.
    if ((t.to != run.state || t.canTransitionToSelf) && ready(t)) return &t;
  }
  for (const AnimatorTransition& t : state.transitions) {
    if (ready(t)) return &t;
  }
  return nullptr;
}

const AnimatorTransition* Animator::nextExit(std::size_t layerIndex, float until, float& at) const {
  const AnimatorLayer& layer = controller_->layers()[layerIndex];
  const LayerRun& run = layers_[layerIndex];
  const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
  const float length = lengthOf(clipOf(*controller_, state));
  const AnimatorTransition* best = nullptr;
  auto consider = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return;
    const float point = t.exitTime * length;
    // The point must lie strictly after run.time, since readyTransition has dealt with earlier
    // ones, and may fall exactly on until. On a tie the first one considered stays, so any-state
    // transitions go before the state's own. Conditions can be tested ahead of time because
    // parameters do not change while the state plays up to that point.
    if (point > run.time && point <= until && (best == nullptr || point < at) && conditionsHold(t, layerIndex)) {
      best = &t;
      at = point;
    }
  };
  for (const AnimatorTransition& t : layer.anyState) {
    if (t.to != run.state || t.canTransitionToSelf) consider(t);
  }
  for (const AnimatorTransition& t : state.transitions) consider(t);
  return best;
}

void Animator::enter(std::size_t layerIndex, const AnimatorTransition& t) {
  // A trigger counts once per layer: this layer's later transitions of the frame no longer
  // see it, other layers still may, and it is cleared when the frame's layers are done.
  for (const AnimatorCondition& c : t.conditions) {
    if (controller_->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger) {
      values_[static_cast<std::size_t>(c.parameter)].usedBy |= 1u << layerIndex;
    }
  }
  LayerRun& run = layers_[layerIndex];
  run.state = t.to;
  run.time = 0.0f;
  run.fresh = true;
}

void Animator::passTime(std::size_t layerIndex, const AnimationClip* clip, float from, float to) {
  // Read before it is cleared: only the first stretch after entering a state includes its start
  // time. Later stretches begin where the last one ended, and events there have already fired.
  const bool fresh = layers_[layerIndex].fresh;
  layers_[layerIndex].fresh = false;
  if (clip == nullptr) return;
  collectEvents(*clip, from, to, fresh);
  // Called once per stretch, so in a frame with an exit each state moves the object by its own
  // clip for its own share of the time.
  if (layerIndex == 0 && applyRootMotion_) moveRoot(*clip, from, to);
}

void Animator::collectEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
  if (clip.events.empty() || to < from) return;
  // The start is left out and the end included, so neighbouring frames neither repeat nor lose an
  // event: one at 0.1 fires in the frame from 0 to 0.1 and not in the one from 0.1 to 0.2.
  auto passed = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
  auto push = [&](const AnimationEvent& e) {
    if (pendingEvents_.size() < kMaxEventsPerFrame) {
      // Points at the string inside the controller instead of copying it, so the controller must
      // live until the event is dispatched.
      pendingEvents_.push_back(&e.method);
    } else if (!eventOverflowLogged_) {
      eventOverflowLogged_ = true;
      world().log().warn("animator of '{}' ({}): more than {} events in one frame; the rest are dropped",
                         gameObject().name(), controller_->file(), kMaxEventsPerFrame);
    }
  };
  if (!clip.loop) {
    for (const AnimationEvent& e : clip.events) {
      if (passed(e.time)) push(e);
    }
    return;
  }
  // Every pass of the loop that the interval touches, in time order.
  const double first = std::floor(static_cast<double>(from) / clip.length);
  // With a clip of 0.8 s and an interval from 0.7 to 1.8, first is 0 and last is 2; an event at
  // 0.1 is tested at 0.1, 0.9 and 1.7 and fires for the last two. The cap limits the number of
  // passes when a tiny clip meets a long frame.
  const double last =
      std::min(std::floor(static_cast<double>(to) / clip.length), first + static_cast<double>(kMaxEventsPerFrame));
  for (double pass = first; pass <= last; pass += 1.0) {
    const float base = static_cast<float>(pass) * clip.length;
    for (const AnimationEvent& e : clip.events) {
      if (passed(base + e.time)) push(e);
    }
  }
}

void Animator::moveRoot(const AnimationClip& clip, float from, float to) {
  const Vec3 delta = rootPositionAt(clip, to) - rootPositionAt(clip, from);
  // Only the change within the interval is applied, so the object keeps the place it had; a zero
  // change leaves its transform untouched.
  if (delta != Vec3(0.0f)) transform().translate(delta, Space::Self);
}

// ---------------------------------------------------------------- pose

void Animator::rebindBones() {
  if (controller_ && bonesBound_) restPose();  // the rest is read again from a clean pose
  bonesBound_ = false;
  if (controller_) bindBones();
}

void Animator::bindBones() {
  const auto& defs = controller_->bones();
  // One entry per controller bone, even for those not found, because curves address bones by
  // index. A missing bone keeps an empty reference and is skipped later.
  bones_.assign(defs.size(), {});
  std::string missing;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    GameObject* o = defs[i].name.empty() ? &gameObject() : findBelow(transform(), defs[i].name);
    if (o == nullptr) {
      missing += missing.empty() ? defs[i].name : ", " + defs[i].name;
      continue;
    }
    const Transform& t = o->transform();
    // Whatever pose the object has now becomes the rest pose, which is why setController and
    // rebindBones restore the old rest first. Otherwise an animated pose would be taken as rest
    // and keys would add to it.
    bones_[i] = {Ref<GameObject>(o), t.localPosition(), t.localRotation(), t.localScale()};
  }
  // Set even when some bones are missing, so the search is not repeated each frame; only
  // rebindBones or another controller looks again.
  bonesBound_ = true;
  if (!missing.empty() && firstWarning("#bones"))
    warn("", "finds no bones named " + missing + " below it; they stay still");
}

void Animator::restPose() {
  const auto& defs = controller_->bones();
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    GameObject* o = bones_[i].object.get();
    if (o == nullptr) continue;
    Transform& t = o->transform();
    if (defs[i].position) t.setLocalPosition(bones_[i].restPosition);
    if (defs[i].rotation) t.setLocalRotation(bones_[i].restRotation);
    if (defs[i].scale) t.setLocalScale(bones_[i].restScale);
  }
}

void Animator::applyPose() {
  // Needed before blending: a layer below full weight mixes with the transform's current value,
  // which would otherwise be last frame's result.
  restPose();
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    const LayerRun& run = layers_[li];
    // Such a layer adds no pose, yet advanceLayer has still run its transitions and collected its
    // events.
    if (run.weight <= 0.0f) continue;
    const AnimatorLayer& layer = controller_->layers()[li];
    const AnimationClip* clip = clipOf(*controller_, layer.states[static_cast<std::size_t>(run.state)]);
    if (clip == nullptr) continue;
    const float time = clipTimeAt(*clip, run.time);
    const float w = run.weight;
    for (const BoneCurve& c : clip->curves) {
      GameObject* o = layer.affects(c.bone) ? bones_[static_cast<std::size_t>(c.bone)].object.get() : nullptr;
      if (o == nullptr) continue;
      const BoneBinding& rest = bones_[static_cast<std::size_t>(c.bone)];
      Transform& t = o->transform();
      if (!c.position.empty()) {
        const Vec3 p = rest.restPosition + sampleKeys(c.position, time);
        // The target is built from the rest pose, not from lower layers, so full weight replaces
        // their result. Below that it blends: with 2 from the layers below, a target of 6 and
        // weight 0.25, the coordinate becomes 3.
        t.setLocalPosition(w >= 1.0f ? p : glm::mix(t.localPosition(), p, w));
      }
      if (!c.rotation.empty()) {
        const Quat r = rest.restRotation * sampleKeys(c.rotation, time);
        t.setLocalRotation(w >= 1.0f ? r : glm::slerp(t.localRotation(), r, w));
      }
      if (!c.scale.empty()) {
        const Vec3 s = rest.restScale * sampleKeys(c.scale, time);
        t.setLocalScale(w >= 1.0f ? s : glm::mix(t.localScale(), s, w));
      }
    }
  }
}

void Animator::dispatchEvents() {
  if (pendingEvents_.empty()) return;
  // A handler may give this animator another controller; the method names live in this one.
  const std::shared_ptr<const AnimatorController> keep = controller_;
  for (const std::string* event : pendingEvents_) {
    if (!isActiveAndEnabled()) break;  // a handler switched the animator off
    const std::string& method = *event;
    GameObject& owner = gameObject();
    // Goes by index and reads the size again each time, because a handler may add components to
    // the object while the loop runs.
    for (std::size_t c = 0; c < owner.components().size(); ++c) {
      Component& target = *owner.components()[c];
      if (&target != this && target.isActiveAndEnabled()) target.invokeMethod(method);
    }
  }
  // The pointers must not stay behind: keep may be the last owner of the controller that holds
  // their strings.
  pendingEvents_.clear();
}

}  // namespace skirmish
