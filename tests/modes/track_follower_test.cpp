/*
 * Moves a TrackFollower along short straight tracks and checks its place, index and progress. The
 * tests call fixedUpdate by hand instead of stepping the world, so the distance follows from the
 * number of steps and not from frame time. Evenly spaced samples put the points on round
 * coordinates, which keeps the expected values simple. A follower gets its fields first, then
 * setTrack, then placeAtStart, because the track is sampled and checked against those fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "modes/payload/track_follower.h"

namespace skirmish::test {
namespace {

// A straight line from a to b as a cubic piece (handles at the thirds: even steps).
CubicBezier straight(Vec3 a, Vec3 b) { return {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b}; }

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Catches the NaN or infinity that dividing by the length of an empty segment would leave in a
// position.
bool finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class Follower : public ::testing::Test {
 protected:
  // Two pieces along +Z, 0..4 and 4..8, five points each: one-unit segments, the joint at
  // z = 4 kept once (9 points).
  TrackFollower& make(bool loop = true, int start = 0) {
    GameObject& o = world.createObject("Cart");
    TrackFollower& f = o.addComponent<TrackFollower>();
    f.nbPoints = 5;
    f.powFactor = 0.0f;
    f.loop = loop;
    f.startingPositon = start;
    const CubicBezier pieces[] = {straight({0, 0, 0}, {0, 0, 4}), straight({0, 0, 4}, {0, 0, 8})};
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do.
    EXPECT_TRUE(f.setTrack(pieces));
    f.placeAtStart();
    return f;
  }
  static void steps(TrackFollower& f, int n) {
    for (int i = 0; i < n; ++i) f.fixedUpdate();
  }

  World world;
};

TEST_F(Follower, JoinsPiecesKeepingEachSharedJointOnce) {
  TrackFollower& f = make();
  ASSERT_EQ(f.pointCount(), 9);
  for (int i = 0; i < 9; ++i) expectNear(f.positions[static_cast<std::size_t>(i)], {0, 0, static_cast<float>(i)});
}

// With powFactor 0 each step moves the seat speedFactor units; reaching a point steps on.
TEST_F(Follower, TheSeatMovesSpeedFactorUnitsAStep) {
  struct Case {
    float speed;
    int steps;
    float z;
    int index;
  };
  // Four steps of 0.25 land exactly on point 1, and the index moves on in that same step. Eighteen
  // reach 4.5, past the joint at 4, with no distance lost there. These speeds are exact in binary,
  // so no rounding error builds up before a point.
  for (const Case& c : {Case{0.25f, 1, 0.25f, 0}, Case{0.25f, 3, 0.75f, 0}, Case{0.25f, 4, 1.0f, 1},
                        Case{0.25f, 18, 4.5f, 4}, Case{0.5f, 9, 4.5f, 4}, Case{0.0f, 50, 0.0f, 0}}) {
    TrackFollower& f = make();
    f.speedFactor = c.speed;
    steps(f, c.steps);
    expectNear(f.transform().position(), {0, 0, c.z});
    EXPECT_EQ(f.index(), c.index) << "speed " << c.speed << ", " << c.steps << " steps";
    world.destroy(f.gameObject());
  }
}

TEST_F(Follower, AStillSeatOnARepeatedJointStaysFiniteAndMovesOnWhenPushed) {
  GameObject& o = world.createObject("Cart");
  TrackFollower& f = o.addComponent<TrackFollower>();
  // Three samples a piece with shared joints kept once give z = 0, 1, 2, 2, 2, 3, 4, so two
  // segments have no length.
  f.nbPoints = 3;
  f.loop = false;
  // The middle piece stalls at the joint: all its samples on one point.
  const CubicBezier pieces[] = {
      straight({0, 0, 0}, {0, 0, 2}), {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}}, straight({0, 0, 2}, {0, 0, 4})};
  ASSERT_TRUE(f.setTrack(pieces));
  f.placeAtStart();
  f.speedFactor = 1.0f;
  steps(f, 2);  // on the repeated joint
  f.speedFactor = 0.0f;
  steps(f, 100);
  EXPECT_TRUE(finite(f.transform().position()));
  EXPECT_TRUE(std::isfinite(f.progress()));
  f.speedFactor = 0.5f;
  // Ten steps of 0.5 are enough to run from 2 to the end at 4; the bound of 2.5 leaves room for
  // steps spent on the empty segments.
  steps(f, 10);
  EXPECT_TRUE(finite(f.transform().position()));
  EXPECT_GT(f.transform().position().z, 2.5f) << "stepped over the empty segments";

  // Above maxHeight (lowered after the load) a fractional power has no real value.
  TrackFollower& high = make(false);
  high.maxHeight = -1.0f;
  high.powFactor = 0.5f;
  high.speedFactor = 0.25f;
  steps(high, 10);
  EXPECT_TRUE(finite(high.transform().position()));
  EXPECT_TRUE(std::isfinite(high.progress()));
}

TEST_F(Follower, AtTheEndATrackThatDoesNotLoopHoldsAndOneThatLoopsStartsOver) {
  TrackFollower& held = make(false);
  held.speedFactor = 0.5f;
  // The end at 8 is reached after 16 steps; the other 24 must leave the seat where it is.
  steps(held, 40);
  EXPECT_TRUE(held.held());
  EXPECT_EQ(held.index(), 8);
  EXPECT_FLOAT_EQ(held.progress(), 1.0f);
  expectNear(held.transform().position(), {0, 0, 8});
  // The nearest point is the last one again, so there is nothing ahead to move to.
  held.SetNew();
  steps(held, 5);
  expectNear(held.transform().position(), {0, 0, 8}, 1e-4f);

  TrackFollower& looped = make(true);
  looped.speedFactor = 0.5f;
  steps(looped, 16);  // arrives at point 8
  EXPECT_EQ(looped.index(), 0);
  // The seat goes on from point 0 to 0.5; it does not travel back from 8.
  steps(looped, 1);
  expectNear(looped.transform().position(), {0, 0, 0.5f});
}

TEST_F(Follower, SetNewContinuesFromTheNearestPointTheFirstOfEquals) {
  struct Case {
    Vec3 seat;
    int index;
  };
  // The seat at 2.9 is nearest to point 3 despite its sideways offset. 6.5 is equally far from
  // points 6 and 7, and the lower index wins. A seat behind the track gets point 0.
  for (const Case& c : {Case{{0.3f, 0, 2.9f}, 3}, Case{{0, 0, 6.5f}, 6}, Case{{0, 5, -3}, 0}}) {
    TrackFollower& f = make();
    f.canMove = false;
    f.transform().setPosition(c.seat);
    f.SetNew();
    EXPECT_EQ(f.index(), c.index) << c.seat.z;
    EXPECT_TRUE(f.canMove);
    world.destroy(f.gameObject());
  }
}

TEST_F(Follower, StartsOnItsStartingPointFacingTheNextAndMeasuresProgressFromThere) {
  GameObject& o = world.createObject("Cart");
  TrackFollower& f = o.addComponent<TrackFollower>();
  f.nbPoints = 3;
  f.startingPositon = 1;
  const CubicBezier pieces[] = {straight({0, 0, 0}, {4, 0, 0})};
  ASSERT_TRUE(f.setTrack(pieces));
  f.placeAtStart();
  expectNear(f.transform().position(), {2, 0, 0});
  expectNear(f.transform().rotation() * kForward, kRight);
  EXPECT_FLOAT_EQ(f.progress(), 0.0f);
  // The points are x = 0, 2, 4 and the start is at 2, so x = 3 is one of the two remaining units:
  // 0.5. The height of 1 off the track does not count.
  EXPECT_NEAR(f.placeOf({3, 1, 0}).progress, 0.5f, 1e-5f);
  EXPECT_EQ(f.placeOf({3, 1, 0}).point, 1);
}

TEST_F(Follower, ABadTrackIsRefusedAndTheOldOneKept) {
  TrackFollower& f = make();
  const CubicBezier onePoint[] = {{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}};
  EXPECT_FALSE(f.setTrack(onePoint));
  const CubicBezier tooHigh[] = {straight({0, 0, 0}, {0, 25, 10})};
  EXPECT_FALSE(f.setTrack(tooHigh));
  // The next track has five points, 0 to 4, so a start at 8 lies beyond its end.
  f.startingPositon = 8;
  const CubicBezier fine[] = {straight({0, 0, 0}, {0, 0, 4})};
  EXPECT_FALSE(f.setTrack(fine)) << "no point after the start";
  // The last refused track alone would have left 5 points.
  EXPECT_EQ(f.pointCount(), 9);
}

}  // namespace
}  // namespace skirmish::test
