#pragma once
// Carries an object (the seat: a cart, a tank, a ride's car) along a fixed track of cubic
// Bezier pieces, one point of the sampled track at a time, on the physics step. Nothing
// in it is of one mode: the same steps give the same pose on every client, so a follower
// may run on one client and others may take its pose from a network view.
//
// Settings (scene JSON, type "CoasterfollowerAdv"):
//   "fragments": [paths]     the pieces in order; each an object whose four children are
//                            the curve's control points (end, handle, handle, end), world
//                            space; each piece starts where the one before it ended
//   "nbPoints": int >= 2     samples per piece (a shared joint is kept once)
//   "seatObject": path       what moves (default: this object)
//   "startingPositon": int   the point the seat starts on, 0..points - 2
//   "canMove": bool          steps move the seat (default true)
//   "speedFactor": float     track units per step, scaled as below (default 0.1)
//   "maxHeight": float       every point lies below it (default 20)
//   "powFactor": float       (default 0: the seat moves speedFactor units a step)
//   "loop": bool             past the last point start over at point 0 (default true);
//                            false holds the seat on the last point
// A track that breaks these fails the load with the field named.
//
// Each step while `canMove`: elapsed += speedFactor * (maxHeight - seat height)^powFactor
// / the length of the segment ahead; at 1 the seat steps on one point (never more in one
// step) and elapsed starts again at 0. The position is the straight blend of the
// segment's ends by elapsed, the rotation their spherical blend.

#include <span>
#include <vector>

#include "common/math.h"
#include "common/result.h"
#include "platform/engine.h"

namespace skirmish {

class TrackFollower : public Component {
 public:
  // A segment shorter than this is stepped over, not divided by.
  static constexpr float kShortestSegment = 1e-4f;

  void configure(ConfigReader& config) override;
  void start() override;
  void fixedUpdate() override;

  // Samples `pieces` (`nbPoints` each) into the track, replacing the one before. Fails and
  // keeps the old track unless there are two distinct points, `startingPositon` has a
  // point after it and every point lies below `maxHeight`.
  Status setTrack(std::span<const CubicBezier> pieces);
  // Puts the seat on point `startingPositon`, facing the next point.
  void placeAtStart();
  // Continues from the point nearest to the seat (the first of equals) towards the next
  // one, and lets the seat move. On the last point of a track that does not loop the seat
  // stays there.
  void SetNew();

  // --- queries
  int index() const { return indexCurrent; }
  // How far along the track the seat is: 0 at `startingPositon`, 1 on the last point.
  float progress() const;
  // The seat reached the last point of a track that does not loop.
  bool held() const { return held_; }
  // The pose this follower last gave the seat (a seat moved by others may stand elsewhere).
  Vec3 position() const { return position_; }
  Quat rotation() const { return rotation_; }
  // Where `point` lies along the track, for a client that only sees the seat's pose: the
  // point the nearest segment leaves from (the one it reaches, at its end) and the
  // progress there.
  struct Place {
    int point = 0;
    float progress = 0.0f;
  };
  Place placeOf(const Vec3& point) const;
  // The distance from `point` to the nearest track point from `startingPositon` up to,
  // not including, the last point.
  float distanceBeforeEnd(const Vec3& point) const;
  int pointCount() const { return static_cast<int>(positions.size()); }

  // --- settings and the sampled track (names as the scenes use them)
  std::vector<Ref<GameObject>> fragments;
  int nbPoints = 20;
  std::vector<Vec3> positions;
  std::vector<Quat> rotationss;
  Ref<GameObject> seatObject;
  int startingPositon = 0;
  bool canMove = true;
  float speedFactor = 0.1f;
  float maxHeight = 20.0f;
  float powFactor = 0.0f;
  bool loop = true;

 private:
  float increment() const;
  void stepOn();
  // The seat sets off from point `from` towards the one after it.
  void setSegment(int from);
  void hold();
  void applyPose();
  float progressAt(int point, float along) const;
  Transform& seat() const;
  int lastPoint() const { return pointCount() - 1; }

  float elapsed = 0.0f;
  int indexCurrent = 0;
  int indexNext = 1;
  float distanceToNextPoint = 0.0f;
  bool held_ = false;
  std::vector<float> along_;  // track length from point 0 to each point
  Vec3 position_{0.0f};
  Quat rotation_{kIdentityRotation};
};

}  // namespace skirmish
