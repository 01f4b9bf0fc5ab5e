/*
 * Walks corner by corner: update() refreshes the plan when due, then next() steps past reached
 * corners and falls back to the goal when no path was found.
 */
#include "bots/path_follower.h"

#include "platform/navigation.h"

namespace skirmish {

float groundDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

void PathFollower::update(const NavigationWorld* navigation, const Vec3& from, const Vec3& goal, double now) {
  const bool due =
      !planned_ || now - plannedAt_ >= settings_.replanSeconds || glm::distance(goal, goal_) > settings_.replanDistance;
  if (!due) return;
  goal_ = goal;
  plannedAt_ = now;
  planned_ = true;
  count_ = navigation != nullptr ? navigation->pathCorners(from, goal, corners_) : 0;
  // The first corner is where the walk starts.
  next_ = count_ > 1 ? 1 : 0;
}

Vec3 PathFollower::next(const Vec3& from) {
  // Stops at the last corner, never past it: with three corners next_ starts at 1 and ends at 2.
  // With none, the loop is skipped and the goal is returned.
  while (next_ < count_ - 1 &&
         groundDistance(from, corners_[static_cast<std::size_t>(next_)]) < settings_.cornerReached) {
    ++next_;
  }
  return next_ < count_ ? corners_[static_cast<std::size_t>(next_)] : goal_;
}

float PathFollower::remaining(const Vec3& from) const { return groundDistance(from, goal_); }

void PathFollower::clear() {
  planned_ = false;
  count_ = 0;
  next_ = 0;
}

}  // namespace skirmish
