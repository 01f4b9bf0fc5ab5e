#pragma once
// Components: the behaviour attached to objects. Override the calls you need; the world
// makes them in the frame order described in world.h.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "common/result.h"
#include "common/routine.h"
#include "platform/engine/object.h"

namespace skirmish {

class GameObject;
class Transform;
class ConfigReader;
class Collider;
struct Collision;

// Names one started routine; stopping a finished one does nothing.
struct RoutineHandle {
  std::uint64_t id = 0;
  bool empty() const { return id == 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed yet.
  bool isActiveAndEnabled() const;
  // Has had its first-frame call.
  bool started() const { return started_; }

  // Runs the routine at once up to its first wait; the world resumes it later. The routine
  // belongs to this component: it ends when this object is deactivated or destroyed or
  // this component is destroyed. Starting on an inactive object does nothing.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // The registered type name (the "type" field of scene files); empty for unregistered.
  std::string_view typeName() const { return typeName_; }

  // Settings from a scene or template file. Called after every object of the file exists,
  // before awake, so references to other objects of the file resolve. Record problems on
  // the reader; they fail the load with the file and field named.
  virtual void configure(ConfigReader& config);
  // Called once every component of the same file has been configured, for the checks that
  // read other components' settings (which `configure` may see unread). Record problems on
  // the reader, as in `configure`.
  virtual void checkConfigured(ConfigReader& config) { (void)config; }

  // Lifecycle, in the order the world makes them.
  virtual void awake() {}        // once, when first active (even if disabled)
  virtual void onEnable() {}     // enabled and active
  virtual void start() {}        // once, the frame after the first enable
  virtual void fixedUpdate() {}  // every physics step
  virtual void update() {}       // every frame
  virtual void lateUpdate() {}   // every frame, after animation
  virtual void onDisable() {}    // no longer enabled and active
  virtual void onDestroy() {}    // just before it goes
  virtual void onApplicationPause(bool paused) { (void)paused; }
  // Physics contacts (made after each physics step, for enabled components of active
  // objects).
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  // Made every step while inside; a class that leaves it as it is gets no more of them
  // after the first (an override need not call this one).
  virtual void onTriggerStay(Collider& other) {
    (void)other;
    ignoresTriggerStay_ = true;
  }
  virtual void onTriggerExit(Collider& other) { (void)other; }
  virtual void onCollisionEnter(const Collision& collision) { (void)collision; }
  bool handlesTriggerStay() const { return !ignoresTriggerStay_; }
  // A named call from data: an animation event or a widget event. Return false when the
  // component has no such method.
  virtual bool invokeMethod(std::string_view method) {
    (void)method;
    return false;
  }

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  std::string_view typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool pendingStart_ = false;
  bool enabledCalled_ = false;  // onEnable made and no onDisable since
  bool ignoresTriggerStay_ = false;
  std::size_t behaviourIndex_ = 0;
};

template <class T>
concept ComponentType = std::is_base_of_v<Component, T>;

}  // namespace skirmish
