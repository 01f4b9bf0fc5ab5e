#pragma once
// A world is one client's running game: its objects and scenes, clocks, routines, random
// source, services (physics, navigation, animation, network, ...) as systems, widgets,
// input, preferences and log. Worlds share nothing mutable, so a test or `skirmish sim`
// runs a room of clients side by side in one process.
//
// One frame (`step`), in this order:
//   1. systems deliver: network messages, service callbacks (`post`)
//   2. the physics steps due, each: systems' physicsStep, fixedUpdate calls, routines
//      waiting for a physics step, systems' afterPhysicsStep (trigger and contact calls)
//   3. start calls of components enabled for the first time
//   4. update calls
//   5. routines whose wait ended
//   6. systems animate (state machines, animation events)
//   7. lateUpdate calls
//   8. systems render
//   9. destroys that are due, then a pending scene load
// A world is used from one thread; `post` alone may be called from any thread.

#include <spdlog/logger.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "common/random.h"
#include "platform/engine/assets.h"
#include "platform/engine/frame_timings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/input.h"
#include "platform/prefs.h"

namespace skirmish {

class World;

// A service that takes part in the frame. Systems are stepped in the order added.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // How the frame timings name this system's share.
  virtual std::string_view timingName() const { return "system"; }
  virtual void deliver() {}
  virtual void physicsStep(float dt) { (void)dt; }
  virtual void afterPhysicsStep() {}
  virtual void animate(float dt) { (void)dt; }
  virtual void render() {}
  // Before a scene's objects go (a load or the world's end).
  virtual void sceneUnloading() {}
  // After a scene's objects were built and awoken.
  virtual void sceneLoaded(int buildIndex) { (void)buildIndex; }
};

// How a scene singleton treats an older live instance.
enum class SingletonPolicy {
  ReplaceOlder,  // destroy the older one's object; the new one becomes the instance
  KeepFirst,     // the new one stays, but the older one remains the instance
};

struct WorldOptions {
  std::string name = "world";
  std::uint64_t seed = 1;
  std::shared_ptr<const Assets> assets;               // default: Assets::defaultRoot()
  std::shared_ptr<const ComponentRegistry> registry;  // default: empty
  std::unique_ptr<WallClock> clock;                   // default: virtual, from now
  std::unique_ptr<Prefs> prefs;                       // default: in memory
  std::string appVersion = "0.1.0";
};

// Progress of an asynchronous scene load.
struct SceneLoad {
  int buildIndex = -1;
  float progress = 0.0f;
  bool done = false;
  Status result = Status::success();
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const std::string& name() const { return name_; }
  spdlog::logger& log() const { return *log_; }
  Random& random() { return random_; }
  const Assets& assets() const { return *assets_; }
  std::shared_ptr<const Assets> sharedAssets() const { return assets_; }
  const ComponentRegistry& registry() const { return *registry_; }
  Prefs& prefs() { return *prefs_; }
  InputState& input() { return *input_; }
  const std::string& appVersion() const { return appVersion_; }
  // A random UUID made on first launch and kept in the preferences (key "DEVICE_ID").
  std::string deviceId();

  // --- time
  const Time& time() const { return time_; }
  // Wall time per phase of `step` since the world began or the last reset.
  const FrameTimings& timings() const { return timings_; }
  void resetTimings() { timings_.reset(); }
  void setTimeScale(float scale);
  void setTargetFrameRate(int fps) { time_.targetFrameRate = fps > 0 ? fps : 60; }
  void setQualityLevel(int level) { time_.qualityLevel = level; }
  void setFixedDeltaTime(float dt) { time_.fixedDeltaTime = dt; }
  // The UTC wall clock (virtual headless: it moves with the frames).
  UtcTime utcNow() const { return clock_->now(); }
  WallClock& wallClock() { return *clock_; }
  // The device's local calendar date; headless it follows the wall clock in UTC.
  struct Date {
    int year;
    int month;
    int day;
    int dayOfYear;  // 1..366
  };
  Date localDate() const;

  // --- frames
  // One frame of `seconds` real time (the clock advances by it). Default: 1/target rate
  // on a virtual clock, the time the last frame really took on a real one.
  void step(double seconds);
  void step() { step(clock_->frameSeconds(1.0 / time_.targetFrameRate)); }
  // Steps until the condition holds or `maxSeconds` of world time passed; true if it held.
  bool runUntil(const std::function<bool()>& condition, double maxSeconds);
  void runFor(double seconds);
  // The app went to the background or came back: onApplicationPause on every component.
  void setPaused(bool paused);

  // --- objects
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Builds a copy of a template; null (and logged) when the file is bad.
  GameObject* instantiate(const TemplateRef& source, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* instantiate(const TemplateRef& source, Transform* parent = nullptr);
  Result<GameObject*> instantiate(std::string_view resourcePath, const Vec3& position, const Quat& rotation,
                                  Transform* parent = nullptr);
  // A copy of a live object, made from the template it came from (runtime changes to the
  // source are not copied). Null for objects built in code.
  GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  // Destroys at the end of this frame, or after `delay` seconds of game time. Children go
  // with their parent. Asking twice keeps the earlier time.
  void destroy(GameObject& object, float delay = 0.0f);
  void destroy(Component& component, float delay = 0.0f);

  // --- look-ups: each returns null (or appends nothing) when nothing matches; none is
  // for the frame's hot path: look up once (awake, start) and keep a Ref.
  // The shallowest object (active only, unless asked) with this name, breadth first over
  // every object; or, for a path "a/b", the first child of each name along the path from
  // a root named "a" (only the last must be active, unless asked).
  // Cost: by name, the objects visited and a scratch list allocated per call; by path, the
  // children along it.
  GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
  // The first active object with this tag, breadth first. Cost: every active object
  // visited, and scratch lists allocated per call.
  GameObject* findWithTag(std::string_view tag) const;
  // Appends every active object with this tag, breadth first. Cost as findWithTag.
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // The first component of type T, depth first from each root in turn; the plural form
  // appends them all. Cost: a dynamic_cast per component of the world; no allocation
  // beyond `out`.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (GameObject* r : roots_) {
      if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (GameObject* r : roots_) r->getComponentsInChildren<T>(out, includeInactive);
  }
  std::size_t objectCount() const { return liveObjects_; }

  // --- scenes
  // Replaces the scene at the end of this frame: every object not kept on load goes.
  void loadScene(int buildIndex);
  // Starts loading; done one frame later (progress 0.9 in between).
  std::shared_ptr<const SceneLoad> loadSceneAsync(int buildIndex);
  // Builds the scene now (tests and tools); objects kept on load stay.
  Status loadSceneNow(int buildIndex);
  int sceneIndex() const { return sceneIndex_; }
  // A load asked for (either kind) has not been done yet.
  bool sceneLoadPending() const { return pendingScene_ >= 0 || pendingAsync_ != nullptr; }
  std::string sceneName() const;

  // --- singletons
  // Registers `self` as this world's instance of T. Returns whether it is the instance.
  template <class T>
  bool claimSingleton(T& self, SingletonPolicy policy = SingletonPolicy::ReplaceOlder) {
    return claimSingletonImpl(std::type_index(typeid(T)), self, policy);
  }
  // The live instance, or null (none claimed, or it was destroyed). Cost: one hash look-up.
  template <class T>
  T* singleton() const {
    auto it = singletons_.find(std::type_index(typeid(T)));
    if (it == singletons_.end()) return nullptr;
    return static_cast<T*>(it->second.get());
  }
  template <class T>
  void releaseSingleton(T& self) {
    releaseSingletonImpl(std::type_index(typeid(T)), self);
  }

  // --- systems
  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systemIndex_[std::type_index(typeid(T))] = system.get();
    timings_.addSystem(system->timingName());
    systems_.push_back(std::move(system));
    return ref;
  }
  // The system added as T, or null. Cost: one hash look-up.
  template <class T>
  T* system() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- service callbacks: run on this world's thread at the start of the next frame.
  void post(std::function<void()> callback);

  // --- internals used by objects and components
  Object* resolve(std::uint32_t slot, std::uint32_t generation) const;
  RoutineHandle startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopRoutinesOf(const Component& owner);
  std::size_t routineCount() const;
  void componentEnabledChanged(Component& component);
  void objectActiveChanged(GameObject& object);
  void objectReparented(GameObject& object, Transform* oldParent);
  void componentAttached(GameObject& object, Component& component);
  // Changes whenever a parent, a component, an enabled flag, an active state or a pending
  // destroy changes anywhere in the world: answers derived from the hierarchy stay valid
  // while it holds.
  std::uint64_t hierarchyRevision() const { return hierarchyRevision_; }
  // Counts changes of local poses: `Transform::movedSince` compares against it.
  std::uint64_t poseClock() const { return poseClock_; }
  std::uint64_t nextPoseStamp() { return ++poseClock_; }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
    std::unique_ptr<GameObject> owned;  // objects are owned by their slot
  };
  struct PendingConfig {
    Component* component;
    const Json* settings;
    int context;  // index into the build's file contexts
  };
  struct FileContext {
    std::string file;
    GameObject* root;  // template root; null for a scene (paths start at a root name)
  };
  struct Build {
    std::vector<FileContext> contexts;
    std::vector<PendingConfig> configs;
    std::vector<GameObject*> roots;  // top-level objects made by this build
    std::vector<std::string> errors;
  };
  struct RoutineEntry;
  struct PendingDestroy {
    Ref<Object> target;
    double at = 0.0;
  };

  void registerObject(Object& object);
  void unregisterObject(Object& object);
  void refreshActive(GameObject& object, bool parentActive);
  void activate(Component& c);
  void deactivate(Component& c);
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& component);
  void processDestroys();
  void processSceneLoad();
  void unloadScene();
  void deliver();
  void fixedSteps();
  void updateAll();
  void lateUpdateAll();
  void animate();
  void callStarts();
  void resumeRoutines(bool physicsStep);
  void resume(RoutineEntry& entry);
  bool waitOver(const RoutineEntry& entry, bool physicsStep) const;
  void compactRoutines();
  void compactBehaviours();
  bool claimSingletonImpl(std::type_index type, Component& self, SingletonPolicy policy);
  void releaseSingletonImpl(std::type_index type, Component& self);
  GameObject* buildNode(Build& build, const Json& node, Transform* parent, int context, const std::string& path);
  GameObject* buildTemplate(Build& build, const TemplateRef& source, Transform* parent);
  Status finishBuild(Build& build);
  GameObject* lookupPath(const Build& build, int context, std::string_view path) const;
  void applyPose(GameObject& object, const Json& node, Build& build, int context);
  GameObject* instantiateAt(const TemplateRef& source, Transform* parent, const Vec3* position, const Quat* rotation);

  std::string name_;
  std::shared_ptr<spdlog::logger> log_;
  Random random_;
  std::shared_ptr<const Assets> assets_;
  std::shared_ptr<const ComponentRegistry> registry_;
  std::unique_ptr<WallClock> clock_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<InputState> input_;
  std::string appVersion_;
  Time time_;
  FrameTimings timings_;
  double fixedAccumulator_ = 0.0;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;
  std::size_t liveObjects_ = 0;
  int building_ = 0;  // >0 while files are being built: no lifecycle calls yet
  std::uint64_t hierarchyRevision_ = 1;
  std::uint64_t poseClock_ = 0;

  std::vector<Component*> behaviours_;  // every live component, in creation order
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startScratch_;
  bool behavioursDirty_ = false;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::int64_t fixedStepCount_ = 0;
  bool routinesDirty_ = false;

  std::vector<PendingDestroy> pendingDestroys_;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  std::shared_ptr<SceneLoad> pendingAsync_;

  std::unordered_map<std::type_index, Ref<Component>> singletons_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> delivering_;
};

}  // namespace skirmish
