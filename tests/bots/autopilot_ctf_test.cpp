#include <gtest/gtest.h>

#include <optional>

#include "match/mode_hooks.h"
#include "modes/ctf/home_zone.h"
#include "tests/modes/ctf_match.h"

namespace skirmish::test {
namespace {

// Player 0's objective (team 0, with player 2 beside him, player 1 the enemy), as each
// briefcase is carried or not.
TEST(AutopilotCaptureTheFlag, FetchesTheEnemyBriefcaseCarriesItHomeOrChasesTheCarrierOfHisOwn) {
  CtfMatch m(3);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue, kTeamRed}));
  World& world = m.match.world(0);
  Character& me = m.hero(0, 0);
  const auto objective = [&]() -> std::optional<Vec3> {
    const ModeHooks::Objective place = ModeHooks::of(world)->objective(me);
    if (!place.any()) return std::nullopt;
    EXPECT_TRUE(place.beforeEnemies) << "the mode's call comes before a fight on the way";
    return place.at;
  };
  const auto near = [](const std::optional<Vec3>& a, const Vec3& b) {
    return a.has_value() && glm::distance(*a, b) < 1e-3f;
  };
  m.stand(0, Vec3(-20.0f, kCtfFloor, -20.0f));
  m.stand(2, Vec3(-20.0f, kCtfFloor, 20.0f));
  m.match.sim().runFor(0.1);
  EXPECT_TRUE(near(objective(), m.vali(0, 1).transform().position())) << "the enemy briefcase, at its home";

  m.grab(2, 1, Vec3(10.0f, kCtfFloor, 0.0f));
  ASSERT_EQ(m.vali(0, 1).hoilder.get(), &m.hero(0, 2));
  EXPECT_FALSE(objective().has_value()) << "his mate carries it and his own is home: he fights";

  m.grab(1, 0, Vec3(-10.0f, kCtfFloor, 0.0f));
  ASSERT_EQ(m.vali(0, 0).hoilder.get(), &m.hero(0, 1));
  EXPECT_TRUE(near(objective(), m.hero(0, 1).transform().position())) << "the carrier of his own";

  m.grab(0, 1, Vec3(0.0f, kCtfFloor, 10.0f));
  ASSERT_EQ(m.vali(0, 1).hoilder.get(), &me);
  EXPECT_TRUE(near(objective(), m.ctf(0).home(0)->transform().parent()->position())) << "carrying: home";

  m.lay(1, Vec3(5.0f, kCtfFloor + 0.28f, 5.0f));
  EXPECT_TRUE(near(objective(), m.vali(0, 1).transform().position())) << "the enemy briefcase on the ground";
}

}  // namespace
}  // namespace skirmish::test
