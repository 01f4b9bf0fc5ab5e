/*
 * Checks how coroutine routines wait, resume and end when their owner or the world changes. A
 * table drives one two-wait routine through different waits, time scales and interruptions: start
 * it, step once, interfere, run on, then compare how far it got. Separate tests cover stopping one
 * routine among several, waiting on a condition, and starting on an inactive object.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine.h"

namespace skirmish {
namespace {

// Counts how far a routine got; the test body is a plain function of the owner.
class Runner : public Component {
 public:
  int reached = 0;
  // Takes wait by value so that the coroutine frame keeps its own copy; callers pass temporaries
  // that are gone long before the second wait. It also writes through this, so it must not resume
  // after its Runner is destroyed.
  Routine waitThenMark(std::function<detail::WaitAwaiter()> wait) {
    co_await wait();
    reached = 1;
    co_await wait();
    reached = 2;
  }
};

struct RoutineCase {
  const char* name;
  std::function<detail::WaitAwaiter()> wait;
  float timeScale;
  // Null when nothing interferes.
  std::function<void(World&, Runner&, RoutineHandle)> interfere;  // after the first frame
  double runSeconds;
  // 0, 1 or 2 waits finished; a negative number means the Runner itself must be gone.
  int expectReached;
  // GoogleTest finds this by argument lookup and prints the name when a case fails.
  friend void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineTable : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(RoutineTable, WaitsAndEnds) {
  const RoutineCase& c = GetParam();
  World world;
  world.setTimeScale(c.timeScale);
  GameObject& o = world.createObject("o");
  Runner& r = o.addComponent<Runner>();
  const RoutineHandle h = r.startRoutine(r.waitThenMark(c.wait));
  world.step();
  if (c.interfere) c.interfere(world, r, h);
  // After a destroy case r must not be read once the world has run on, so the Ref is what gets
  // asked.
  Ref<Runner> ref(r);
  world.runFor(c.runSeconds);
  if (c.expectReached < 0) {
    EXPECT_TRUE(ref.destroyed());
  } else {
    EXPECT_EQ(r.reached, c.expectReached) << c.name;
  }
}

// Run times sit a little past the wait they should cover: with one-second waits, 1.2 finishes the
// first and 2.1 both. At half speed 1.5 real seconds are only 0.75 scaled, so nothing is reached.
// The interrupted cases run 2.0 seconds against two waits of 0.5, so an uninterrupted routine
// would reach 2, as the disabled component does.
INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineTable,
    ::testing::Values(RoutineCase{"seconds", [] { return Seconds(1.0f); }, 1.0f, nullptr, 1.2, 1},
                      RoutineCase{"seconds both", [] { return Seconds(1.0f); }, 1.0f, nullptr, 2.1, 2},
                      // Half speed: one scaled second takes two real ones.
                      RoutineCase{"scaled seconds", [] { return Seconds(1.0f); }, 0.5f, nullptr, 1.5, 0},
                      RoutineCase{"scaled seconds later", [] { return Seconds(1.0f); }, 0.5f, nullptr, 2.1, 1},
                      RoutineCase{"real seconds ignore the scale", [] { return RealSeconds(1.0f); }, 0.0f, nullptr, 1.1,
                                  1},
                      RoutineCase{"next frame", [] { return NextFrame(); }, 1.0f, nullptr, 0.02, 2},
                      RoutineCase{"physics step", [] { return NextPhysicsStep(); }, 1.0f, nullptr, 0.05, 2},
                      RoutineCase{"ends on deactivate", [] { return Seconds(0.5f); }, 1.0f,
                                  [](World&, Runner& r, RoutineHandle) { r.gameObject().setActive(false); }, 2.0, 0},
                      RoutineCase{"ends on object destroy", [] { return Seconds(0.5f); }, 1.0f,
                                  [](World& w, Runner& r, RoutineHandle) { w.destroy(r.gameObject()); }, 2.0, -1},
                      RoutineCase{"ends on component destroy", [] { return Seconds(0.5f); }, 1.0f,
                                  [](World& w, Runner& r, RoutineHandle) { w.destroy(r); }, 2.0, -1},
                      RoutineCase{"stop of one routine", [] { return Seconds(0.5f); }, 1.0f,
                                  [](World&, Runner& r, RoutineHandle h) { r.stopRoutine(h); }, 2.0, 0},
                      RoutineCase{"not on disable", [] { return Seconds(0.5f); }, 1.0f,
                                  [](World&, Runner& r, RoutineHandle) { r.setEnabled(false); }, 2.0, 2}),
    [](const auto& info) {
      // Test names may not hold spaces, so "seconds both" becomes "seconds_both"; the results must
      // stay unique. The cast matters because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(Routines, StopOneLeavesTheOthersAndUntilWaitsForItsCondition) {
  World world;
  GameObject& o = world.createObject("o");
  Runner& r = o.addComponent<Runner>();
  bool open = false;
  int untilReached = 0;
  // A lambda coroutine reaches its captures through the closure object, so gate has to be a named
  // local that outlives the routine; a temporary lambda would leave them dangling.
  auto gate = [&]() -> Routine {
    co_await Until([&] { return open; });
    untilReached = 1;
  };
  const RoutineHandle a = r.startRoutine(r.waitThenMark([] { return Seconds(0.1f); }));
  r.startRoutine(gate());
  // Stopped before the first step; the second of running below would otherwise cover both 0.1
  // waits.
  r.stopRoutine(a);
  world.runFor(1.0);
  EXPECT_EQ(r.reached, 0);
  EXPECT_EQ(untilReached, 0);
  open = true;
  world.step();
  EXPECT_EQ(untilReached, 1);
  // Neither the stopped routine nor the finished one stays in the count.
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, StartingOnAHiddenObjectDoesNothing) {
  World world;
  GameObject& o = world.createObject("o");
  Runner& r = o.addComponent<Runner>();
  o.setActive(false);
  // The refusal shows as an empty handle, and no routine is left behind in the world.
  EXPECT_TRUE(r.startRoutine(r.waitThenMark(NextFrame)).empty());
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
}  // namespace skirmish
