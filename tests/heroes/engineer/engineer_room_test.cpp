// The Engineer in a room of clients, driven through his own controls: his wrench and his
// sentry on copies, and what his hits count for him everywhere.

#include <gtest/gtest.h>

#include "tests/heroes/engineer/engineer_room.h"

namespace skirmish::test {
namespace {

constexpr PlayerId kMateId = 2;

class EngineerAgainstOthers : public EngineerRoom {
 protected:
  // Client 1 an enemy Soldier, client 2 a Soldier of the Engineer's team.
  EngineerAgainstOthers() : EngineerRoom({{kTeamBlue, HeroId::Soldier}, {kTeamRed, HeroId::Soldier}}) {}
  void SetUp() override {
    EngineerRoom::SetUp();
    if (HasFatalFailure()) return;
    stand(kEnemyId, Vec3(12.0f, kFloor, -12.0f));
    stand(kMateId, Vec3(-12.0f, kFloor, -12.0f));
    match.sim().runFor(0.5);
  }
  float healthOf(int client, PlayerId id) { return hero(client, id)->healthController->currentHealth; }
};

// The gun's and the wrench's hits are rows of the support classes' shot table.
TEST_F(EngineerAgainstOthers, TheEngineerStartsWithHisGun) { EXPECT_EQ(control->currentWeapon, 1); }

// A copy opens its wrench on the attack clip; a switch that arrives before the clip's end
// closes it.
TEST_F(EngineerAgainstOthers, ACopysWrenchClosesOnASwitchMidSwing) {
  auto& copy = dynamic_cast<EngineerController&>(*hero(1, kEngineerId)->characterController);
  GameObject& zone = copy.damageManager->gameObject();
  control->SwitchWeapon(0);
  match.sim().runFor(0.2);
  ASSERT_EQ(copy.currentWeapon, 0);
  copy.Shoot();  // the clip's "FireTypeActive"
  ASSERT_TRUE(zone.activeSelf());
  control->SwitchWeapon(1);
  match.sim().runFor(0.2);
  ASSERT_EQ(copy.currentWeapon, 1);
  EXPECT_FALSE(zone.activeSelf());
  zone.setActive(true);  // as if the switch had left it open
  copy._EndShoot();      // "FinishFireTypeActive", with the gun by now
  EXPECT_FALSE(zone.activeSelf());
}

TEST_F(EngineerAgainstOthers, TheBuiltSentryKillsAnEnemyAndTheKillIsTheEngineers) {
  GameObject* sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  ASSERT_LT(buildWithWrench(), 40);
  for (int i = 0; i < clients(); ++i) {
    EXPECT_TRUE(sentryOn(i, *sentry)->turretController->realdy) << "client " << i;
  }
  stand(kEngineerId, Vec3(-5.0f, kFloor, 0.0f));
  stand(kEnemyId, Vec3(4.0f, kFloor, 10.0f), 180.0f);
  Character& enemy = *hero(1, kEnemyId);
  ASSERT_TRUE(match.sim().runUntil([&] { return enemy.death; }, 20.0)) << "the sentry shoots him down";
  match.sim().runFor(0.5);
  for (int i = 0; i < clients(); ++i) {
    EXPECT_EQ(record(i, kEngineerId).kill, 1) << "client " << i;
    EXPECT_EQ(record(i, kEnemyId).deaths, 1) << "client " << i;
    EXPECT_GE(record(i, kEngineerId).damage, static_cast<float>(enemy.healthController->maxHealth)) << "client " << i;
    EXPECT_TRUE(hero(i, kEnemyId)->death) << "client " << i;
  }
}

// A second Engineer of the team, owned on another client, builds the first one's sentry:
// his copy's wrench on the sentry's own client is what repairs it.
class TwoEngineers : public EngineerRoom {
 protected:
  TwoEngineers() : EngineerRoom({{kTeamRed, HeroId::Engineer}}) {}
};

TEST_F(TwoEngineers, ATeammateOwnedElsewhereBuildsTheSentryWithHisWrench) {
  GameObject* sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  const SentryHealth& health = *sentryOn(0, *sentry);
  Character& mate = *hero(1, 1);
  auto& mates = dynamic_cast<EngineerController&>(*mate.characterController);
  const Vec3 at = health.transform().position();
  stand(kEngineerId, Vec3(-12.0f, kFloor, -12.0f));
  stand(1, Vec3(at.x, kFloor, at.z - 1.2f));
  mates.SwitchWeapon(0);
  match.sim().runFor(0.5);
  for (int swing = 0; swing < 40 && !health.turretController->realdy; ++swing) {
    mates.UITouchFireDown();
    match.sim().runFor(0.15);
    mates.UITouchFireUp();
    match.sim().runFor(0.55);
  }
  EXPECT_TRUE(health.turretController->realdy) << "built on the sentry's own client";
  EXPECT_EQ(health.stage(), 5);
  const SentryHealth* copy = sentryOn(1, *sentry);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->stage(), 5) << "and on the builder's";
  EXPECT_FLOAT_EQ(copy->currentHealth, health.currentHealth);
}

}  // namespace
}  // namespace skirmish::test
