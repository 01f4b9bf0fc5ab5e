// What the Engineer's and each support class's shot is and what it hurts: fired through the hero's own
// controls on one client, it hurts an enemy owned by the other client once, there, with
// the same health and damage credit on both worlds, and never a teammate. And the
// ultimates that are only a cooldown.

#include <gtest/gtest.h>

#include "heroes/character_stat.h"
#include "tests/heroes/support/support_room.h"

namespace skirmish::test {
namespace {

struct ShotCase {
  const char* name;
  HeroId hero;
  int weapon;      // selected before the shot
  bool teammates;  // the victim is on the shooter's team
  float factor;    // hurt on CharacterStat.damage
  float distance;  // the victim stands this far ahead
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ShotInRoom : public ::testing::TestWithParam<ShotCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(room.open({GetParam().hero, HeroId::Soldier, GetParam().teammates}));
  }
  SupportRoom room;
};

TEST_P(ShotInRoom, OneShotHurtsAnEnemyOnceWhereHeIsOwnedAndNeverATeammate) {
  const ShotCase& c = GetParam();
  room.place(Vec3(0.0f, kHigh, 0.0f), c.distance);
  room.settle();
  room.hero->characterController->SwitchWeapon(c.weapon);
  room.run(0.5);
  ASSERT_EQ(room.heroCopy->characterController->currentWeapon, c.weapon);

  HealthController& victim = *room.other->healthController;
  const float full = victim.currentHealth;
  const float hit = room.hero->characterStat->damage * c.factor;
  room.fire(0.3);  // one shot or stab: every class waits longer than this between two
  room.run(1.0);

  EXPECT_FLOAT_EQ(victim.currentHealth, full - hit) << "hurt once, on the world that owns him";
  EXPECT_FLOAT_EQ(room.otherCopy->healthController->currentHealth, victim.currentHealth);
  EXPECT_FLOAT_EQ(room.credit(0, room.hero->playerID), hit);
  EXPECT_FLOAT_EQ(room.credit(1, room.hero->playerID), hit);
  EXPECT_FLOAT_EQ(room.hero->healthController->currentHealth, room.hero->healthController->maxHealth)
      << "nobody hurts himself";
}

constexpr float kNear = 1.0f;  // within the knife's reach
constexpr float kFar = 10.0f;

INSTANTIATE_TEST_SUITE_P(Engineer, ShotInRoom,
                         ::testing::Values(ShotCase{"GunAtAnEnemy", HeroId::Engineer, 1, false, 3.0f, kFar},
                                           ShotCase{"GunAtATeammate", HeroId::Engineer, 1, true, 0.0f, kFar},
                                           ShotCase{"WrenchAtAnEnemy", HeroId::Engineer, 0, false, 1.0f, kNear},
                                           ShotCase{"WrenchAtATeammate", HeroId::Engineer, 0, true, 0.0f, kNear}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Medic, ShotInRoom,
                         ::testing::Values(ShotCase{"GunAtAnEnemy", HeroId::Medic, 1, false, 3.0f, kFar},
                                           ShotCase{"GunAtATeammate", HeroId::Medic, 1, true, 0.0f, kFar}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sniper, ShotInRoom,
                         ::testing::Values(ShotCase{"RifleAtAnEnemy", HeroId::Sniper, 0, false, 1.0f, kFar},
                                           ShotCase{"RifleAtATeammate", HeroId::Sniper, 0, true, 0.0f, kFar}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Spy, ShotInRoom,
                         ::testing::Values(ShotCase{"KnifeAtAnEnemy", HeroId::Spy, 0, false, 1.0f, kNear},
                                           ShotCase{"KnifeAtATeammate", HeroId::Spy, 0, true, 0.0f, kNear},
                                           ShotCase{"RevolverAtAnEnemy", HeroId::Spy, 1, false, 0.75f, kFar},
                                           ShotCase{"RevolverAtATeammate", HeroId::Spy, 1, true, 0.0f, kFar}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Medic's and the Sniper's ultimate is only its cooldown once the battle is on, and a
// dance before it.
TEST(SupportUltimates, CoolDownInTheBattleAndDanceBeforeIt) {
  for (const HeroId hero : {HeroId::Medic, HeroId::Sniper}) {
    for (const bool battle : {true, false}) {
      SCOPED_TRACE(::testing::Message() << heroName(hero) << (battle ? " in the battle" : " before it"));
      SupportRoom room;
      ASSERT_NO_FATAL_FAILURE(room.open({hero, HeroId::Soldier, false, battle}));
      ASSERT_EQ(arena(room.match.world(0)).startedGame, battle);
      HeroController& c = *room.hero->characterController;
      const int weapon = c.currentWeapon;
      c.Ultimate();
      room.run(0.3);
      EXPECT_FALSE(c.canUltimate);
      EXPECT_EQ(c.dancing, !battle);
      EXPECT_EQ(c.currentWeapon, weapon);
      EXPECT_FALSE(c.shooting());
      if (!battle) continue;
      EXPECT_FLOAT_EQ(c.ultimateCooldown(), static_cast<float>(c.timeWaitUltimate));
      EXPECT_FALSE(room.heroCopy->characterController->dancing) << "no dance on a copy";
    }
  }
}

}  // namespace
}  // namespace skirmish::test
