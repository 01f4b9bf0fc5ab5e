// Each fighter's primary weapon, fired through the fire button on the fighter's client,
// hurts an enemy owned by another client once, there; every client then holds the same
// health and the same damage credit, and a teammate in the line of fire is never hurt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "heroes/damage.h"
#include "heroes/projectiles/grenade.h"
#include "heroes/projectiles/projectile.h"
#include "tests/heroes/fighters/fighter_room.h"

namespace skirmish::test {
namespace {

enum class Shot { Bullet, Rocket, Grenade, Flame };

struct PrimaryCase {
  HeroId hero;
  double hold;  // seconds the button is held; 0 for a single shot
  Shot shot;
};

// The record of the shot this client made for the fighter (a flying shot, a grenade's
// blast or an open flame zone), or null.
const Damage* shotOf(World& world, Character& fighter, Shot kind) {
  if (kind == Shot::Flame) {
    for (const char* zone : {"FlameFPS", "FlameTPS"}) {
      GameObject* o = findBelow(fighter.gameObject(), zone);
      if (o != nullptr && o->activeInHierarchy() && o->compareTag("ThrowFire")) return o->getComponent<Damage>();
    }
    return nullptr;
  }
  for (GameObject* o : world.roots()) {
    const Damage* record = nullptr;
    if (const auto* flight = o->getComponent<Projectile>(); flight != nullptr) {
      if (flight->isRocket != (kind == Shot::Rocket) || kind == Shot::Grenade) continue;
      record = flight->damageManager.get();
    } else if (const auto* nade = o->getComponent<Grenade>(); nade != nullptr && kind == Shot::Grenade) {
      record = nade->damageManager.get();
    }
    if (record != nullptr && record->attackerID() == fighter.playerID) return record;
  }
  return nullptr;
}

void PrintTo(const PrimaryCase& c, std::ostream* out) { *out << heroName(c.hero); }

class PrimaryWeapon : public ::testing::TestWithParam<PrimaryCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(room.open(GetParam().hero)); }

  double hold() { return GetParam().hold > 0.0 ? GetParam().hold : room.oneShot(); }
  // What the fire press may take from one victim: one hit, or a flame's steps while held.
  float oneHit() {
    const float base = room.owned(kFighterId).characterStat->damage;
    return GetParam().hero == HeroId::Pyro ? base / 15.0f : base;
  }

  FighterRoom room;
};

TEST_P(PrimaryWeapon, MakesItsShotOnTheOwnerAndOnEveryCopyNamingTheFighterAndOneHit) {
  room.controller().UITouchFireDown();
  const Damage* shots[kFighterClients] = {};
  for (int frame = 0; frame < 60; ++frame) {
    room.match.sim().step();
    for (int i = 0; i < kFighterClients; ++i) {
      if (shots[i] == nullptr) shots[i] = shotOf(room.match.world(i), *room.hero(i, kFighterId), GetParam().shot);
    }
  }
  room.controller().UITouchFireUp();
  for (int i = 0; i < kFighterClients; ++i) {
    ASSERT_NE(shots[i], nullptr) << "client " << i;
    EXPECT_EQ(shots[i]->character.get(), room.hero(i, kFighterId)) << "client " << i;
    EXPECT_FLOAT_EQ(shots[i]->damage, oneHit()) << "client " << i;
  }
  if (GetParam().shot != Shot::Bullet && GetParam().shot != Shot::Rocket) return;
  // A copy's shot flies on the owner's line (it left the owner's muzzle), not below it.
  const Transform& own = shots[0]->transform().root();
  for (int i = 1; i < kFighterClients; ++i) {
    const Vec3 off = shots[i]->transform().root().position() - own.position();
    const float fromLine = glm::length(off - glm::dot(off, own.forward()) * own.forward());
    EXPECT_LT(fromLine, 0.1f) << "client " << i;
  }
}

TEST_P(PrimaryWeapon, HurtsAnEnemyOwnedElsewhereOnceThereAndNeverATeammate) {
  // The teammate first, alone in front of the fighter.
  room.place(kMateId, Vec3(0.0f, 0.0f, 4.0f));
  room.match.sim().runFor(0.2);
  room.holdFire(hold());
  for (int i = 0; i < kFighterClients; ++i) {
    EXPECT_FLOAT_EQ(room.health(kMateId, i), room.full(kMateId)) << "client " << i;
    EXPECT_FLOAT_EQ(room.credit(i), 0.0f) << "client " << i;
  }

  room.place(kMateId, Vec3(-30.0f, 0.0f, 0.0f));
  room.place(kEnemyId, Vec3(0.0f, 0.0f, 4.0f));
  room.match.sim().runFor(0.2);
  room.holdFire(hold());
  const float lost = room.full(kEnemyId) - room.health(kEnemyId, kEnemyId);
  if (GetParam().hero == HeroId::Pyro) {
    // Every physics step of overlap, from one zone only: about as many steps as it was held.
    const float steps = lost / oneHit();
    EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "whole steps of the flame";
    const double held = hold() / room.match.world(1).time().fixedDeltaTime;
    EXPECT_GT(steps, 0.5 * held);
    EXPECT_LT(steps, 1.5 * held) << "one zone hurts, not two";
  } else {
    EXPECT_FLOAT_EQ(lost, oneHit()) << "one hit, applied once where the enemy is owned";
  }
  for (int i = 0; i < kFighterClients; ++i) {
    EXPECT_FLOAT_EQ(room.health(kEnemyId, i), room.health(kEnemyId, kEnemyId)) << "client " << i;
    EXPECT_NEAR(room.credit(i), lost, 1e-3f) << "client " << i;
    EXPECT_FLOAT_EQ(room.health(kMateId, i), room.full(kMateId)) << "client " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fighters, PrimaryWeapon,
                         ::testing::Values(PrimaryCase{HeroId::Scout, 0.0, Shot::Bullet},
                                           PrimaryCase{HeroId::Soldier, 0.0, Shot::Rocket},
                                           PrimaryCase{HeroId::Pyro, 1.0, Shot::Flame},
                                           PrimaryCase{HeroId::Demoman, 0.0, Shot::Grenade},
                                           PrimaryCase{HeroId::Heavy, 0.0, Shot::Bullet}),
                         [](const auto& info) { return std::string(heroName(info.param.hero)); });

// The fists (weapon 1): the punch a copy shows on its attack clip hurts an enemy where he
// is owned, once, for the hero's damage times the class's factor, and never a teammate.
struct FistCase {
  HeroId hero;
  float factor;
};

void PrintTo(const FistCase& c, std::ostream* out) { *out << heroName(c.hero); }

class Fists : public ::testing::TestWithParam<FistCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(room.open(GetParam().hero));
    room.controller().SwitchWeapon(1);
    room.match.sim().runFor(0.5);
  }
  FighterRoom room;
};

TEST_P(Fists, HurtAnEnemyOwnedElsewhereOnceThereAndNeverATeammate) {
  // Past the clip's hit, short of a second punch.
  constexpr double kOnePunch = 0.3;
  const Vec3 inReach(0.0f, 0.0f, 1.2f);
  room.place(kMateId, inReach);
  room.match.sim().runFor(0.2);
  room.holdFire(kOnePunch, 1.5);
  for (int i = 0; i < kFighterClients; ++i) {
    EXPECT_FLOAT_EQ(room.health(kMateId, i), room.full(kMateId)) << "client " << i;
    EXPECT_FLOAT_EQ(room.credit(i), 0.0f) << "client " << i;
  }

  room.place(kMateId, Vec3(-30.0f, 0.0f, 0.0f));
  room.place(kEnemyId, inReach);
  room.match.sim().runFor(0.2);
  room.holdFire(kOnePunch, 1.5);
  const float hit = room.owned(kFighterId).characterStat->damage * GetParam().factor;
  const float lost = room.full(kEnemyId) - room.health(kEnemyId, kEnemyId);
  EXPECT_FLOAT_EQ(lost, std::min(hit, room.full(kEnemyId))) << "one punch, applied once where the enemy is owned";
  for (int i = 0; i < kFighterClients; ++i) {
    EXPECT_FLOAT_EQ(room.health(kEnemyId, i), room.health(kEnemyId, kEnemyId)) << "client " << i;
    EXPECT_NEAR(room.credit(i), lost, 1e-3f) << "client " << i;
  }
}

// A tap ends the attack on the copies before their clip reaches its hit; the swing still lands.
TEST_P(Fists, AQuickTapStillLandsItsPunchWhereTheEnemyIsOwned) {
  room.place(kEnemyId, Vec3(0.0f, 0.0f, 1.2f));
  room.match.sim().runFor(0.2);
  room.holdFire(0.05, 1.5);
  const float hit = room.owned(kFighterId).characterStat->damage * GetParam().factor;
  EXPECT_FLOAT_EQ(room.full(kEnemyId) - room.health(kEnemyId, kEnemyId), std::min(hit, room.full(kEnemyId)));
}

INSTANTIATE_TEST_SUITE_P(Fighters, Fists,
                         ::testing::Values(FistCase{HeroId::Scout, 0.5f}, FistCase{HeroId::Heavy, 6.0f}),
                         [](const auto& info) { return std::string(heroName(info.param.hero)); });

}  // namespace
}  // namespace skirmish::test
