#pragma once
// A walk to a goal by the navigation mesh's path corners, planned again when the goal
// moves or the plan grows old. Without a walk (off the mesh, no mesh) it heads straight
// for the goal. Sizes are fixed: no allocation.

#include <array>

#include "common/math.h"

namespace skirmish {

class NavigationWorld;

// The distance of two points seen from above.
float groundDistance(const Vec3& a, const Vec3& b);

struct PathSettings {
  float replanSeconds = 0.5f;
  float replanDistance = 1.5f;  // of the goal since the plan
  float cornerReached = 0.6f;   // horizontal distance at which a corner counts as passed
};

class PathFollower {
 public:
  explicit PathFollower(PathSettings settings = {}) : settings_(settings) {}

  // Plans from `from` when due (see above), `now` in seconds of game time.
  void update(const NavigationWorld* navigation, const Vec3& from, const Vec3& goal, double now);
  // Where to walk next: the first corner of the plan not yet reached.
  Vec3 next(const Vec3& from);
  // The horizontal distance to the goal.
  float remaining(const Vec3& from) const;
  // Forgets the plan: the next update plans again.
  void clear();

 private:
  static constexpr std::size_t kMaxCorners = 32;

  PathSettings settings_;
  std::array<Vec3, kMaxCorners> corners_{};
  int count_ = 0;
  int next_ = 0;
  Vec3 goal_{0.0f};
  double plannedAt_ = 0.0;
  bool planned_ = false;
};

}  // namespace skirmish
