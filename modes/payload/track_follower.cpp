/*
 * Turns curve pieces into a list of points, each with a rotation and its length from the first,
 * then carries a seat from point to point on the physics step. configure() collects the pieces and
 * setTrack() must accept them first: without two points, start(), fixedUpdate() and SetNew() do
 * nothing. The current segment, `elapsed` and the held flag are the shared state. fixedUpdate()
 * advances them, stepOn() picks the next segment, and applyPose() turns them into the seat's pose.
 */
#include "modes/payload/track_follower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace skirmish {

namespace {
constexpr int kControlPoints = 4;

// Sampled pieces joined in order, each shared joint once: a repeated point would make a
// segment of length 0 to divide by.
void joinPieces(std::span<const CubicBezier> pieces, int nbPoints, std::vector<Vec3>& positions,
                std::vector<Quat>& rotations) {
  std::vector<Vec3> piecePositions;
  std::vector<Quat> pieceRotations;
  for (const CubicBezier& piece : pieces) {
    piecePositions.clear();
    pieceRotations.clear();
    sampleBezier(piece, nbPoints, piecePositions, pieceRotations);
    // Two pieces of 20 samples give 20 + 19 = 39 points.
    const std::size_t skip = positions.empty() ? 0 : 1;
    positions.insert(positions.end(), piecePositions.begin() + static_cast<std::ptrdiff_t>(skip), piecePositions.end());
    rotations.insert(rotations.end(), pieceRotations.begin() + static_cast<std::ptrdiff_t>(skip), pieceRotations.end());
  }
}

// Comparing with the first point is enough: if none lies away from it, the whole track sits on one
// spot.
bool twoDistinct(const std::vector<Vec3>& points) {
  return std::any_of(points.begin(), points.end(), [&](const Vec3& p) {
    return glm::distance(p, points.front()) >= TrackFollower::kShortestSegment;
  });
}
}  // namespace

void TrackFollower::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("nbPoints", nbPoints);
  config.object("seatObject", seatObject);
  config.get("startingPositon", startingPositon);
  config.get("canMove", canMove);
  config.get("speedFactor", speedFactor);
  config.get("maxHeight", maxHeight);
  config.get("powFactor", powFactor);
  config.get("loop", loop);
  config.objects("fragments", fragments);
  if (nbPoints < 2) config.fail("nbPoints", "needs at least 2 points a piece");
  std::vector<CubicBezier> pieces;
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    const GameObject* piece = fragments[i].get();
    if (piece == nullptr || piece->transform().childCount() != kControlPoints) {
      config.fail("fragments", "piece " + std::to_string(i) + " needs four control points as children");
      return;
    }
    // World positions are copied here, so moving a control point after the load does not bend the
    // track.
    const Transform& t = piece->transform();
    pieces.push_back({t.child(0).position(), t.child(1).position(), t.child(2).position(), t.child(3).position()});
  }
  if (Status s = setTrack(pieces); !s) config.fail("fragments", s.error());
}

Status TrackFollower::setTrack(std::span<const CubicBezier> pieces) {
  // Built and checked in locals, so a failure returns before the track in use changes.
  std::vector<Vec3> points;
  std::vector<Quat> turns;
  joinPieces(pieces, nbPoints, points, turns);
  if (points.size() < 2 || !twoDistinct(points)) return Status::failure("a track needs at least two distinct points");
  // With 39 points the last valid start is 37, which heads for point 38.
  if (startingPositon < 0 || startingPositon + 1 >= static_cast<int>(points.size())) {
    return Status::failure("startingPositon " + std::to_string(startingPositon) + " has no point after it (" +
                           std::to_string(points.size()) + " points)");
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Written as a negated "below" so that a NaN height is refused too.
    if (!(points[i].y < maxHeight)) {
      std::ostringstream problem;
      problem << "point " << i << " (height " << points[i].y << ") is not below maxHeight " << maxHeight;
      return Status::failure(problem.str());
    }
  }
  positions = std::move(points);
  rotationss = std::move(turns);
  // Running length: segments of 3 and 4 units give 0, 3, 7. progressAt() reads it instead of
  // summing the track again.
  along_.assign(positions.size(), 0.0f);
  for (std::size_t i = 1; i < positions.size(); ++i) {
    along_[i] = along_[i - 1] + glm::distance(positions[i - 1], positions[i]);
  }
  setSegment(startingPositon);
  return Status::success();
}

void TrackFollower::start() { placeAtStart(); }

void TrackFollower::placeAtStart() {
  if (pointCount() < 2) return;
  held_ = false;
  elapsed = 0.0f;
  setSegment(startingPositon);
  position_ = positions[static_cast<std::size_t>(indexCurrent)];
  // Faces straight along the first segment; from the first moving step on, applyPose() uses the
  // sampled rotations instead.
  rotation_ = lookRotation(positions[static_cast<std::size_t>(indexNext)] - position_);
  seat().setPositionAndRotation(position_, rotation_);
}

void TrackFollower::fixedUpdate() {
  if (!canMove || pointCount() < 2) return;
  if (!held_) {
    // `elapsed` is a fraction of the segment, not a distance. A held seat skips this but still
    // gets its pose again each step.
    elapsed += increment();
    if (elapsed >= 1.0f) stepOn();
  }
  applyPose();
}

// The share of the current segment covered in one step. At powFactor 0, a speedFactor of 0.125 on
// a segment of 0.5 gives 0.25, so four steps to the next point. A zero, negative or non-finite
// push gives 0: the seat never runs backwards.
float TrackFollower::increment() const {
  // Above maxHeight the base would be negative, and a fractional power of it NaN.
  const float base = std::max(0.0f, maxHeight - seat().position().y);
  const float push = speedFactor * std::pow(base, powFactor);
  if (!std::isfinite(push) || push <= 0.0f) return 0.0f;
  // A full share makes fixedUpdate() step on at once. Tested after the push, so a stopped seat
  // does not slip over short segments.
  if (distanceToNextPoint < kShortestSegment) return 1.0f;
  const float step = push / distanceToNextPoint;
  return std::isfinite(step) ? step : 0.0f;
}

void TrackFollower::stepOn() {
  // The excess is dropped: a share of 1.5 still lands exactly on the next point.
  elapsed = 0.0f;
  if (indexNext < lastPoint()) {
    setSegment(indexNext);
  } else if (loop) {
    // No segment joins the last point to point 0, so the seat jumps if they lie apart. The restart
    // is at 0 even when `startingPositon` is higher.
    setSegment(0);
  } else {
    hold();
  }
}

// Needs `from` to have a point after it. `elapsed` is left alone; callers reset it where a new
// segment begins.
void TrackFollower::setSegment(int from) {
  indexCurrent = from;
  indexNext = from + 1;
  distanceToNextPoint =
      glm::distance(positions[static_cast<std::size_t>(indexCurrent)], positions[static_cast<std::size_t>(indexNext)]);
}

void TrackFollower::hold() {
  held_ = true;
  elapsed = 0.0f;
  // Both ends on the last point make applyPose() blend that point with itself and progress() come
  // out as 1.
  indexCurrent = lastPoint();
  indexNext = lastPoint();
  distanceToNextPoint = 0.0f;
}

void TrackFollower::applyPose() {
  const auto from = static_cast<std::size_t>(indexCurrent);
  const auto to = static_cast<std::size_t>(indexNext);
  position_ = glm::mix(positions[from], positions[to], elapsed);
  rotation_ = glm::slerp(rotationss[from], rotationss[to], elapsed);
  seat().setPositionAndRotation(position_, rotation_);
}

void TrackFollower::SetNew() {
  if (pointCount() < 2) return;
  // Starts from the seat's real pose, not `position_`, which is stale if something else moved the
  // seat.
  const Vec3 at = seat().position();
  int nearest = 0;
  float best = std::numeric_limits<float>::infinity();
  for (int i = 0; i < pointCount(); ++i) {
    const float d = glm::distance(at, positions[static_cast<std::size_t>(i)]);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  elapsed = 0.0f;
  held_ = false;
  if (nearest < lastPoint()) {
    setSegment(nearest);
  } else if (loop) {
    setSegment(0);
  } else {
    hold();
  }
  canMove = true;
  // With `elapsed` at 0 this snaps the seat onto the chosen point.
  applyPose();
}

float TrackFollower::progress() const {
  if (pointCount() < 2) return 0.0f;
  return progressAt(indexCurrent, elapsed * distanceToNextPoint);
}

// With the start 2 units along a track of 10, a place at 6 gives (6 - 2) / 8 = 0.5. Places before
// the start, which a loop passes through, clamp to 0.
float TrackFollower::progressAt(int point, float along) const {
  const float from = along_[static_cast<std::size_t>(startingPositon)];
  const float span = along_.back() - from;
  const float here = along_[static_cast<std::size_t>(point)] + along;
  return span > 0.0f ? clampf((here - from) / span, 0.0f, 1.0f) : 1.0f;
}

TrackFollower::Place TrackFollower::placeOf(const Vec3& point) const {
  Place best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (int i = 0; i < lastPoint(); ++i) {
    const Vec3 a = positions[static_cast<std::size_t>(i)];
    const Vec3 ab = positions[static_cast<std::size_t>(i) + 1] - a;
    const float length2 = glm::dot(ab, ab);
    // Projects the point onto the segment and clamps to its ends. For a segment from x = 0 to 4
    // and a point at x = 3, t is 12 / 16 = 0.75, so 3 units along.
    const float t = length2 > 0.0f ? clampf(glm::dot(point - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::distance(point, a + t * ab);
    if (d < bestDistance) {
      bestDistance = d;
      best = {t >= 1.0f ? i + 1 : i, progressAt(i, t * std::sqrt(length2))};
    }
  }
  return best;
}

// Measures to the points themselves, not the segments between them; infinity when there is no
// track.
float TrackFollower::distanceBeforeEnd(const Vec3& point) const {
  float best = std::numeric_limits<float>::infinity();
  for (int i = std::max(startingPositon, 0); i < lastPoint(); ++i) {
    best = std::min(best, glm::distance(point, positions[static_cast<std::size_t>(i)]));
  }
  return best;
}

Transform& TrackFollower::seat() const {
  GameObject* s = seatObject.get();
  return s != nullptr ? s->transform() : transform();
}

}  // namespace skirmish
