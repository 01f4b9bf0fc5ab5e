/*
 * Runs a scene frame by frame and manages its objects, their lifecycle, coroutines and lookups.
 * step() advances the clocks, then goes in a fixed order through deliveries, physics steps,
 * starts, updates, routines, animation, late updates and rendering, and only then carries out
 * requested destroys and compacts the lists. Objects sit in slots_ with a generation number, so a
 * stale handle resolves to null. Calls into components may add, hide or destroy things, so loops
 * over behaviours_ go by index, and removal leaves null or dead entries until the compaction.
 */
#include "platform/engine/world.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "platform/input.h"
#include "platform/prefs.h"

namespace skirmish {

namespace {
std::shared_ptr<spdlog::sinks::sink> sharedSink() {
  // One sink for every world of the process keeps their lines whole and in order.
  static auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  return sink;
}

// spdlog's from_str gives "off" for a name it does not know, so a misspelt level silences the log.
spdlog::level::level_enum logLevel() {
  const char* env = std::getenv("SKIRMISH_LOG_LEVEL");
  return env != nullptr ? spdlog::level::from_str(env) : spdlog::level::info;
}

}  // namespace

// Bookkeeping for one coroutine. The entry owns the coroutine frame from startRoutine on, and it
// is held by pointer, so references to it survive growth of routines_.
struct World::RoutineEntry {
  Routine::Handle handle;
  Component* owner = nullptr;
  RoutineHandle id;
  // On the scaled or the unscaled clock, depending on the wait kind; the other kinds do not read
  // it.
  double deadline = 0.0;
  // The frame and fixed step at the last suspension; waitOver uses them so that a wait cannot end
  // in the pass that began it.
  std::int64_t armedFrame = 0;
  std::int64_t armedFixedStep = 0;
  // Set while the coroutine body is on the stack, when its frame must not be destroyed.
  bool running = false;
  // Stopped or finished; the entry stays in the list until compactRoutines.
  bool dead = false;
};

Object* resolveObject(const World* world, std::uint32_t slot, std::uint32_t generation) {
  return world->resolve(slot, generation);
}

// Dependencies left null in the options get a default here, so a world can be built from an empty
// set: an in-memory prefs store, an empty registry and a virtual clock starting at the current
// system time.
World::World(WorldOptions options)
    : name_(std::move(options.name)),
      random_(options.seed),
      assets_(options.assets ? std::move(options.assets) : std::make_shared<const Assets>(Assets::defaultRoot())),
      registry_(options.registry ? std::move(options.registry) : std::make_shared<const ComponentRegistry>()),
      clock_(options.clock ? std::move(options.clock)
                           : std::make_unique<VirtualClock>(std::chrono::system_clock::now())),
      prefs_(options.prefs ? std::move(options.prefs) : std::make_unique<MemoryPrefs>()),
      input_(std::make_unique<InputState>()),
      appVersion_(std::move(options.appVersion)) {
  log_ = std::make_shared<spdlog::logger>(name_, sharedSink());
  log_->set_level(logLevel());
  log_->set_pattern("[%H:%M:%S.%e] [%n] [%l] %v");
  slots_.push_back({});  // slot 0 is never used, so a zeroed handle names nothing
}

World::~World() {
  // Systems hear of the unloading first and are freed last, so they still exist while the objects'
  // onDestroy calls run.
  for (auto& s : systems_) s->sceneUnloading();
  while (!roots_.empty()) destroyNow(*roots_.back());
  // Entries already stopped have an empty handle; what is left here is a suspended frame that
  // nothing else would free.
  for (auto& r : routines_) {
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  systemIndex_.clear();
  systems_.clear();
}

// The first call makes the id and stores it, so later calls return the same one for as long as the
// prefs keep it.
std::string World::deviceId() {
  std::string id = prefs_->getString("DEVICE_ID");
  if (id.empty()) {
    id = makeUuid();
    prefs_->setString("DEVICE_ID", id);
  }
  return id;
}

// ---------------------------------------------------------------- time

void World::setTimeScale(float scale) { time_.timeScale = std::max(0.0f, scale); }

World::Date World::localDate() const {
  using namespace std::chrono;
  // Rounds down to midnight of the clock's value as it stands. The day of the year counts from 1:
  // January 1 is 0 days after itself and gives 1, February 1 gives 32.
  const auto days = floor<std::chrono::days>(clock_->now());
  const year_month_day ymd{days};
  const auto jan1 = sys_days{ymd.year() / January / 1};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>((days - jan1).count()) + 1};
}

// ---------------------------------------------------------------- frames

void World::step(double seconds) {
  // A negative step counts as zero, so the clocks cannot run backwards, yet the frame still counts
  // and its phases run.
  seconds = std::max(0.0, seconds);
  ++time_.frameCount;
  time_.unscaledDeltaTime = static_cast<float>(seconds);
  time_.deltaTime = static_cast<float>(seconds * time_.timeScale);
  // The clocks add the frame in double, so an hour of 60 frames a second stays exact.
  time_.unscaledTime += seconds;
  time_.time += seconds * time_.timeScale;
  clock_->advance(seconds);

  using Clock = FrameTimings::Clock;
  Clock::time_point mark = Clock::now();
  // Charges the time since the previous mark to a phase.
  const auto charge = [&](FrameTimings::Phase phase) {
    const Clock::time_point now = Clock::now();
    timings_.addPhase(phase, now - mark);
    mark = now;
  };
  deliver();
  charge(FrameTimings::Deliver);
  fixedSteps();
  charge(FrameTimings::Physics);
  callStarts();
  charge(FrameTimings::Starts);
  updateAll();
  charge(FrameTimings::Update);
  // Frame waits resume after the updates, so a routine sees this frame's update results, and
  // before animation and late updates.
  resumeRoutines(false);
  charge(FrameTimings::Routines);
  animate();
  charge(FrameTimings::Animate);
  lateUpdateAll();
  charge(FrameTimings::Late);
  for (auto& s : systems_) s->render();
  charge(FrameTimings::Render);
  input_->endFrame();
  // Destroys wait until the phases are over, so objects marked during the frame stay valid through
  // rendering. Compaction follows, when no loop is walking the lists.
  processDestroys();
  processSceneLoad();
  compactBehaviours();
  compactRoutines();
  charge(FrameTimings::Destroys);
  timings_.endFrame();
}

void World::deliver() {
  using Clock = FrameTimings::Clock;
  Clock::time_point mark = Clock::now();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->deliver();
    const Clock::time_point now = Clock::now();
    timings_.addDeliver(i + 1, now - mark);
    mark = now;
  }
  {
    std::lock_guard lock(postMutex_);
    // The swap keeps the lock short and lets a callback call post() itself without deadlock; what
    // it posts runs in the next frame.
    delivering_.swap(posted_);
  }
  for (auto& cb : delivering_) cb();
  delivering_.clear();
  timings_.addDeliver(FrameTimings::kPosted, Clock::now() - mark);
}

void World::animate() {
  using Clock = FrameTimings::Clock;
  Clock::time_point mark = Clock::now();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->animate(time_.deltaTime);
    const Clock::time_point now = Clock::now();
    timings_.addAnimate(i + 1, now - mark);
    mark = now;
  }
}

void World::updateAll() {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    // A component added during this loop is reached by it but skipped, as started_ is set only in
    // callStarts; its first update follows its start in a later frame.
    if (c != nullptr && c->started_ && c->isActiveAndEnabled()) c->update();
  }
}

void World::lateUpdateAll() {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c != nullptr && c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
  }
}

void World::fixedSteps() {
  const double dt = time_.fixedDeltaTime;
  if (dt <= 0.0) return;
  // The cap limits how many steps one slow frame can cause. With dt 0.02 a frame of 0.05 runs two
  // steps and carries 0.01 over to the next frame.
  fixedAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
  const float frameDelta = time_.deltaTime;
  // A small tolerance keeps 50 steps in a second of 1/60 frames despite float sums.
  while (fixedAccumulator_ + 1e-7 >= dt) {
    fixedAccumulator_ -= dt;
    time_.fixedTime += dt;
    time_.inFixedStep = true;
    // Code called within a step reads the fixed step as deltaTime; the frame's own value is put
    // back after each step, before the later phases need it.
    time_.deltaTime = static_cast<float>(dt);
    for (auto& s : systems_) s->physicsStep(static_cast<float>(dt));
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
      Component* c = behaviours_[i];
      if (c != nullptr && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
    }
    // Counted before the routines resume, so one that began waiting in this step's fixedUpdate
    // passes the "greater than armed" test at once.
    ++fixedStepCount_;
    resumeRoutines(true);
    for (auto& s : systems_) s->afterPhysicsStep();
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
}

void World::callStarts() {
  startScratch_.clear();
  // Starts queued from inside start() go to the emptied pendingStarts_ and run in the next frame.
  startScratch_.swap(pendingStarts_);
  for (Component* c : startScratch_) {
    // destroyComponentNow nulls the queued pointer of a component that dies before its start.
    if (c == nullptr) continue;
    // Cleared even when the component is hidden now; activate queues it again when it is next
    // enabled.
    c->pendingStart_ = false;
    if (!c->started_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->start();
    }
  }
  startScratch_.clear();
}

// The limit counts unscaled time, so a time scale of zero cannot make the wait endless. The
// condition is tested before the limit, so success on the last frame still counts.
bool World::runUntil(const std::function<bool()>& condition, double maxSeconds) {
  const double end = time_.unscaledTime + maxSeconds;
  while (!condition()) {
    if (time_.unscaledTime >= end) return false;
    step();
  }
  return true;
}

void World::runFor(double seconds) {
  // Without the tolerance, a sum of frame times ending a hair short of the target would run one
  // frame too many.
  const double end = time_.unscaledTime + seconds - 1e-9;
  while (time_.unscaledTime < end) step();
}

void World::setPaused(bool paused) {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    // Unlike the updates, this does not ask for started_, so a component can be told of a pause
    // before its start().
    if (c != nullptr && c->isActiveAndEnabled()) c->onApplicationPause(paused);
  }
}

void World::post(std::function<void()> callback) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(callback));
}

// ---------------------------------------------------------------- identity

Object* World::resolve(std::uint32_t slot, std::uint32_t generation) const {
  // A reused slot has a newer generation. If a handle was made at generation 3, releasing the slot
  // moves it to 4 and the next occupant gets 5, so the old handle gives null.
  if (slot == 0 || slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  return s.generation == generation ? s.object : nullptr;
}

void World::registerObject(Object& object) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  // Taken only after the push_back above, which may move the slots.
  Slot& s = slots_[slot];
  ++s.generation;
  s.object = &object;
  object.world_ = this;
  object.slot_ = slot;
  object.generation_ = s.generation;
}

void World::unregisterObject(Object& object) {
  Slot& s = slots_[object.slot_];
  s.object = nullptr;
  ++s.generation;  // handles to the old occupant stop matching at once
  freeSlots_.push_back(object.slot_);
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(std::move(name));
  GameObject& o = *owned;
  ++hierarchyRevision_;
  registerObject(o);
  // Registration comes first because it assigns slot_; the slot then owns the object, whose
  // address does not change with the move.
  slots_[o.slot_].owned = std::move(owned);
  ++liveObjects_;
  if (parent != nullptr) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  } else {
    roots_.push_back(&o);
  }
  // Objects created while building_ is above zero begin inactive, whatever their parent's state.
  o.activeInHierarchy_ = building_ == 0 && (parent == nullptr || parent->gameObject().activeInHierarchy());
  return o;
}

void World::componentAttached(GameObject& object, Component& component) {
  ++hierarchyRevision_;
  registerObject(component);
  component.behaviourIndex_ = behaviours_.size();
  behaviours_.push_back(&component);
  if (building_ == 0 && object.activeInHierarchy()) {
    activate(component);
  }
}

// Brings a component as far as it may go: awake once, then onEnable, then a place in the start
// queue. Each flag is set before its call, so a nested activate from inside awake or onEnable does
// not repeat it.
void World::activate(Component& c) {
  GameObject& o = c.gameObject();
  if (!o.activeInHierarchy() || c.destroyRequested()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    if (!o.activeInHierarchy() || c.destroyRequested()) return;  // awake may hide or destroy
  }
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.onEnable();
    // pendingStart_ keeps a component that is switched off and on again before its start from
    // being queued twice.
    if (!c.started_ && !c.pendingStart_) {
      c.pendingStart_ = true;
      pendingStarts_.push_back(&c);
    }
  }
}

void World::deactivate(Component& c) {
  // onDisable answers only an earlier onEnable, so a component that was not enabled gets no call.
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

void World::componentEnabledChanged(Component& component) {
  ++hierarchyRevision_;
  if (building_ > 0 || !component.awoken_) {
    if (component.enabled_) activate(component);
    return;
  }
  if (component.enabled_) {
    activate(component);
  } else {
    // Disabling only the component leaves its routines running; hiding its object, in
    // refreshActive, stops them.
    deactivate(component);
  }
}

void World::refreshActive(GameObject& object, bool parentActive) {
  const bool now = parentActive && object.activeSelf_;
  if (now != object.activeInHierarchy_) {
    ++hierarchyRevision_;
    // Set before the calls below, so they see the new state; startRoutine, for one, refuses a
    // routine begun from onDisable.
    object.activeInHierarchy_ = now;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      if (now) {
        activate(c);
      } else {
        stopRoutinesOf(c);
        deactivate(c);
      }
    }
  }
  // Children may have been added by the calls above; index, not iterators.
  for (std::size_t i = 0; i < object.transform_.children_.size(); ++i) {
    refreshActive(object.transform_.children_[i]->gameObject(), now);
  }
}

void World::objectActiveChanged(GameObject& object) {
  if (building_ > 0) return;
  Transform* parent = object.transform_.parent();
  refreshActive(object, parent == nullptr || parent->gameObject().activeInHierarchy());
}

void World::objectReparented(GameObject& object, Transform* oldParent) {
  ++hierarchyRevision_;
  // Keeps roots_ equal to the objects without a parent. setParent has already changed the parent,
  // so the old one has to be passed in.
  if (oldParent == nullptr) roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
  if (object.transform_.parent() == nullptr) roots_.push_back(&object);
  if (building_ > 0) return;
  objectActiveChanged(object);
}

void World::destroy(GameObject& object, float delay) {
  // The delay runs on scaled time. -1 means due at the next processDestroys and, being below any
  // real time, wins the min below: a destroy pending for 7.0 moves up to 6.0 or to -1, but a later
  // request cannot postpone it.
  const double at = delay > 0.0f ? time_.time + delay : -1.0;
  for (auto& p : pendingDestroys_) {
    if (p.target.get() == &object) {
      p.at = std::min(p.at, at);
      if (at < 0.0) object.destroyRequested_ = true;
      return;
    }
  }
  // A delayed destroy does not set the flag, so until it falls due the object goes on working
  // normally.
  if (at < 0.0) object.destroyRequested_ = true;
  pendingDestroys_.push_back({Ref<Object>(&object), at});
}

void World::destroy(Component& component, float delay) {
  const double at = delay > 0.0f ? time_.time + delay : -1.0;
  for (auto& p : pendingDestroys_) {
    if (p.target.get() == &component) {
      p.at = std::min(p.at, at);
      if (at < 0.0) component.destroyRequested_ = true;
      ++hierarchyRevision_;
      return;
    }
  }
  if (at < 0.0) component.destroyRequested_ = true;
  ++hierarchyRevision_;
  pendingDestroys_.push_back({Ref<Object>(&component), at});
}

void World::processDestroys() {
  // Destroys may ask for more destroys; keep going until none is due.
  for (int guard = 0; guard < 64; ++guard) {
    bool any = false;
    for (std::size_t i = 0; i < pendingDestroys_.size();) {
      PendingDestroy& p = pendingDestroys_[i];
      Object* target = p.target.get();
      // The target went earlier, for instance along with its parent.
      if (target == nullptr) {
        pendingDestroys_.erase(pendingDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (p.at >= 0.0 && p.at > time_.time + 1e-9) {
        ++i;
        continue;
      }
      // Removed before the destroy, whose callbacks may add to this vector and so invalidate p;
      // the target pointer was copied out above.
      pendingDestroys_.erase(pendingDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
      if (auto* o = dynamic_cast<GameObject*>(target)) {
        destroyNow(*o);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        destroyComponentNow(*c);
      }
    }
    if (!any) return;
  }
}

// Takes a component down in order: routines, onDisable, then onDestroy, the last only if awake
// ran. After that it is dropped from the tables that point to it, and freed at the end.
void World::destroyComponentNow(Component& c) {
  c.destroyRequested_ = true;
  ++hierarchyRevision_;
  stopRoutinesOf(c);
  deactivate(c);
  if (c.awoken_) c.onDestroy();
  for (auto& [type, ref] : singletons_) {
    (void)type;
    if (ref.get() == &c) ref = {};
  }
  // Nulled, not erased, so the stored indexes of the other components and any loop under way stay
  // right.
  behaviours_[c.behaviourIndex_] = nullptr;
  behavioursDirty_ = true;
  if (c.pendingStart_) std::replace(pendingStarts_.begin(), pendingStarts_.end(), &c, static_cast<Component*>(nullptr));
  unregisterObject(c);
  auto& comps = c.gameObject().components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != comps.end()) comps.erase(it);  // frees c
}

void World::destroyNow(GameObject& object) {
  object.destroyRequested_ = true;
  ++hierarchyRevision_;
  // Children first, so a parent's onDestroy still sees itself whole but no dangling child.
  while (!object.transform_.children_.empty()) {
    // The child detaches itself from this list at the end of its own destroyNow, which is what
    // ends the loop.
    destroyNow(object.transform_.children_.back()->gameObject());
  }
  while (!object.components_.empty()) destroyComponentNow(*object.components_.back());
  if (Transform* parent = object.transform_.parent_) {
    parent->detachChild(&object.transform_);
    object.transform_.parent_ = nullptr;
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
  }
  --liveObjects_;
  const std::uint32_t slot = object.slot_;
  // Ownership leaves the slot before the slot is released for reuse, and the object is freed only
  // once no table names it.
  std::unique_ptr<GameObject> owned = std::move(slots_[slot].owned);
  unregisterObject(object);
  owned.reset();
}

GameObject* World::find(std::string_view nameOrPath, bool includeInactive) const {
  const auto cut = nameOrPath.find('/');
  if (cut != std::string_view::npos) {
    const std::string_view first = nameOrPath.substr(0, cut);
    for (GameObject* r : roots_) {
      if (r->name() != first) continue;
      // Several roots may share the first name, so a failed path moves on to the next of them.
      if (Transform* t = r->transform().find(nameOrPath.substr(cut + 1))) {
        if (includeInactive || t->gameObject().activeInHierarchy()) return &t->gameObject();
      }
    }
    return nullptr;
  }
  // Breadth first over the roots, as a search by name is expected to find the shallowest.
  std::vector<const Transform*> queue;
  for (GameObject* r : roots_) queue.push_back(&r->transform());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    GameObject& o = queue[i]->gameObject();
    // Children of an inactive object are inactive too, so the whole branch is left out.
    if (!includeInactive && !o.activeInHierarchy()) continue;
    if (o.name() == nameOrPath) return &o;
    for (Transform* c : queue[i]->children()) queue.push_back(c);
  }
  return nullptr;
}

// The search is breadth first, so the front is the shallowest active match.
GameObject* World::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> all;
  findAllWithTag(tag, all);
  return all.empty() ? nullptr : all.front();
}

void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  std::vector<const Transform*> queue;
  for (GameObject* r : roots_) queue.push_back(&r->transform());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    GameObject& o = queue[i]->gameObject();
    if (!o.activeInHierarchy()) continue;
    if (o.compareTag(tag)) out.push_back(&o);
    for (Transform* c : queue[i]->children()) queue.push_back(c);
  }
}

void World::compactBehaviours() {
  if (!behavioursDirty_) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < behaviours_.size(); ++r) {
    if (Component* c = behaviours_[r]) {
      // Closes the gaps in place, keeping the update order. destroyComponentNow looks components
      // up by this index, so it must follow the move.
      c->behaviourIndex_ = w;
      behaviours_[w++] = c;
    }
  }
  behaviours_.resize(w);
  behavioursDirty_ = false;
}

// ---------------------------------------------------------------- singletons

bool World::claimSingletonImpl(std::type_index type, Component& self, SingletonPolicy policy) {
  Ref<Component>& slot = singletons_[type];
  Component* existing = slot.get();
  // A holder already marked for destruction counts as gone, so it is replaced even under
  // KeepFirst.
  if (existing != nullptr && existing != &self && !existing->destroyRequested()) {
    if (policy == SingletonPolicy::KeepFirst) return false;
    // The old holder dies at the end of the frame. By then the slot names self, and
    // destroyComponentNow clears only entries that still point to the dying component.
    destroy(existing->gameObject());
  }
  slot = Ref<Component>(&self);
  return true;
}

void World::releaseSingletonImpl(std::type_index type, Component& self) {
  auto it = singletons_.find(type);
  // Only the current holder can release; a component that lost its claim leaves the winner in
  // place.
  if (it != singletons_.end() && it->second.get() == &self) singletons_.erase(it);
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (!owner.gameObject().activeInHierarchy() || owner.destroyRequested()) {
    log_->warn("routine not started: '{}' is inactive or destroyed", owner.gameObject().name());
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->handle = routine.release();
  entry->owner = &owner;
  entry->id = RoutineHandle{nextRoutineId_++};
  RoutineEntry& e = *entry;
  // Listed before it first runs, so the routine can be stopped from within its own body.
  routines_.push_back(std::move(entry));
  const RoutineHandle id = e.id;
  resume(e);
  return id;
}

void World::resume(RoutineEntry& e) {
  e.running = true;
  e.handle.resume();
  e.running = false;
  Routine::promise_type& p = e.handle.promise();
  // A routine stopped from within its own body ends here, once it has suspended and its frame can
  // be destroyed. The error is copied first because it lives in that frame.
  if (e.handle.done() || e.dead) {
    std::exception_ptr error = p.error;
    e.handle.destroy();
    e.handle = {};
    e.dead = true;
    routinesDirty_ = true;
    if (error) std::rethrow_exception(error);
    return;
  }
  e.armedFrame = time_.frameCount;
  e.armedFixedStep = fixedStepCount_;
  switch (p.wait.kind) {
    case WaitKind::Seconds:
      // The time counts from the suspension: a wait of 0.5 begun at 2.0 ends in the first frame
      // whose time reaches 2.5.
      e.deadline = time_.time + p.wait.amount;
      break;
    case WaitKind::RealSeconds:
      e.deadline = time_.unscaledTime + p.wait.amount;
      break;
    default:
      break;
  }
}

bool World::waitOver(const RoutineEntry& e, bool physicsStep) const {
  const RoutineWait& w = e.handle.promise().wait;
  if (w.kind == WaitKind::PhysicsStep) return physicsStep && fixedStepCount_ > e.armedFixedStep;
  // A routine that suspends in frame 10 resumes in frame 11 at the earliest, even for a wait of
  // zero seconds.
  if (physicsStep || time_.frameCount <= e.armedFrame) return false;
  constexpr double eps = 1e-6;
  switch (w.kind) {
    case WaitKind::Frame:
      return true;
    case WaitKind::Seconds:
      return time_.time + eps >= e.deadline;
    case WaitKind::RealSeconds:
      return time_.unscaledTime + eps >= e.deadline;
    case WaitKind::Until:
      // An Until wait without a condition lasts just one frame.
      return !w.condition || w.condition();
    case WaitKind::PhysicsStep:
      return false;
  }
  return false;
}

void World::resumeRoutines(bool physicsStep) {
  // Routines started while resuming wait for a later pass.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.dead || !waitOver(e, physicsStep)) continue;
    resume(e);
  }
}

void World::stopRoutine(RoutineHandle handle) {
  if (handle.empty()) return;
  for (auto& e : routines_) {
    if (e->id == handle && !e->dead) {
      e->dead = true;
      routinesDirty_ = true;
      // A running frame cannot be destroyed under itself; resume() sees the dead flag and does it
      // afterwards.
      if (!e->running) {
        e->handle.destroy();
        e->handle = {};
      }
      return;
    }
  }
}

void World::stopRoutinesOf(const Component& owner) {
  for (auto& e : routines_) {
    if (e->owner == &owner && !e->dead) {
      e->dead = true;
      routinesDirty_ = true;
      if (!e->running) {
        e->handle.destroy();
        e->handle = {};
      }
    }
  }
}

// Dead entries may linger until the end of the frame, so the list's size would count too many.
std::size_t World::routineCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return !e->dead; }));
}

void World::compactRoutines() {
  if (!routinesDirty_) return;
  // A dead entry that is still running is kept, as resume() holds a reference to it and marks the
  // list dirty again when done.
  std::erase_if(routines_, [](const auto& e) { return e->dead && !e->running; });
  routinesDirty_ = false;
}

}  // namespace skirmish
