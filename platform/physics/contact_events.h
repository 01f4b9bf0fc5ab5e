#pragma once
// Turns the overlaps and contacts gathered in each physics step into enter/stay/exit and
// collision-enter calls. Pairs are kept as handles, so a call never reaches a collider or
// component that was destroyed in between. Internal to the physics layer.

#include <cstdint>
#include <vector>

#include "common/math.h"
#include "platform/engine/object.h"

namespace skirmish {

class Collider;
class Component;

class ContactEvents {
 public:
  // During a step: report each overlap or contact (duplicates and either order are fine).
  void beginStep();
  void addOverlap(Collider& a, Collider& b);
  // `normalOnA` points from b towards a.
  void addTouch(Collider& a, Collider& b, const Vec3& point, const Vec3& normalOnA);
  // Compares with the last step and queues the calls.
  void endStep();
  // Makes the queued calls (after the step's fixedUpdate calls).
  void deliver();
  // The collider leaves the scene: its overlaps end now, with exit calls to both sides.
  void colliderRemoved(Collider& collider);
  void clear();

 private:
  struct Pair {
    std::uint64_t first = 0;  // registration serials, first < second
    std::uint64_t second = 0;
    Ref<Collider> a;  // the collider of `first`
    Ref<Collider> b;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};         // on a
    std::uint32_t report = 0;  // order of report within a step (the first one is kept)
    friend bool operator<(const Pair& x, const Pair& y) {
      return x.first != y.first ? x.first < y.first : x.second < y.second;
    }
  };
  enum class Kind { Enter, Stay, Exit, Collide };
  struct Event {
    Kind kind;
    Pair pair;
  };

  static Pair makePair(Collider& a, Collider& b, const Vec3& point, const Vec3& normalOnA);
  static void normalize(std::vector<Pair>& pairs);
  bool stillOverlapping(const Pair& p) const;
  void call(Kind kind, Collider& self, Collider& other, const Vec3& point, const Vec3& normal);

  std::vector<Pair> overlaps_;      // overlapping after the last step
  std::vector<Pair> nextOverlaps_;  // being gathered
  std::vector<Pair> touches_;
  std::vector<Pair> nextTouches_;
  std::vector<Event> queued_;
  std::vector<Event> delivering_;
  std::vector<Pair> removedScratch_;
  // One list of receivers per nesting level: a call may disable a collider, whose exit
  // calls then run inside it.
  std::vector<std::vector<Ref<Component>>> receivers_;
  std::size_t depth_ = 0;
};

}  // namespace skirmish
