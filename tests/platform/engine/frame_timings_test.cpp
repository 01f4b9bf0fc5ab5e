/*
 * Checks that the time a frame takes is charged to the right phase and the right system.
 * Components and systems that busy-wait for a known time give each figure a lower bound, since a
 * loaded machine can only make them slower. A second test fixes the order and the names of the
 * phases.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine.h"

namespace skirmish {
namespace {

using Clock = FrameTimings::Clock;

// Waits on the same clock that the timings use, so at least d has passed by that clock on return.
void spin(Clock::duration d) {
  const Clock::time_point end = Clock::now() + d;
  while (Clock::now() < end) {
  }
}

// Spends a known least time in one phase, so the test can see where it was charged.
class SlowSystem final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "slow"; }
  void animate(float) override { spin(std::chrono::milliseconds(2)); }
};

// Overrides nothing, so it shows the default timing name, "system", and spends next to no time.
class QuietSystem final : public WorldSystem {};

class SlowUpdate : public Component {
 public:
  void update() override { spin(std::chrono::milliseconds(1)); }
};

TEST(FrameTimings, ChargesEachPhaseAndSystemShareWhereTheTimeWent) {
  World world;
  // The order of adding decides the positions checked below: "posted" comes first, then this
  // system at 1 and the slow one at 2.
  world.addSystem(std::make_unique<QuietSystem>());
  world.addSystem(std::make_unique<SlowSystem>());
  world.createObject("busy").addComponent<SlowUpdate>();
  for (int i = 0; i < 3; ++i) world.step();

  const FrameTimings& t = world.timings();
  EXPECT_EQ(t.frames(), 3);
  ASSERT_EQ(t.systems().size(), 3u);
  EXPECT_EQ(t.systems()[FrameTimings::kPosted].name, "posted");
  EXPECT_EQ(t.systems()[1].name, "system");
  EXPECT_EQ(t.systems()[2].name, "slow");
  // Three frames of at least 2 ms each make 6 ms in total. The per-frame figure below is the same
  // time as an average, 2000 microseconds.
  EXPECT_GE(t.systems()[2].animate, std::chrono::milliseconds(6));
  EXPECT_GE(t.total(FrameTimings::Animate), t.systems()[2].animate);
  EXPECT_GE(t.animateUs("slow"), 2000.0);
  EXPECT_LT(t.systems()[1].animate, t.systems()[2].animate);
  // The update started on the first frame's start phase, so it ran in all three.
  EXPECT_GE(t.perFrameUs(FrameTimings::Update), 1000.0);
  EXPECT_LT(t.total(FrameTimings::Late), t.total(FrameTimings::Update));

  // Clears the times but keeps the list of systems, so index 2 is still valid below. With no
  // frames counted, the average must come out as 0 and not as a division by zero.
  world.resetTimings();
  EXPECT_EQ(world.timings().frames(), 0);
  EXPECT_EQ(world.timings().total(FrameTimings::Update), Clock::duration::zero());
  EXPECT_EQ(world.timings().systems()[2].animate, Clock::duration::zero());
  EXPECT_EQ(world.timings().perFrameUs(FrameTimings::Update), 0.0);
}

TEST(FrameTimings, NamesThePhasesInTheFrameOrder) {
  std::string names;
  for (int p = 0; p < FrameTimings::kPhaseCount; ++p) {
    names += std::string(FrameTimings::phaseName(static_cast<FrameTimings::Phase>(p))) + " ";
  }
  // Each name is followed by a space, hence the one at the end.
  EXPECT_EQ(names, "deliver physics starts update routines animate late render destroys ");
}

}  // namespace
}  // namespace skirmish
