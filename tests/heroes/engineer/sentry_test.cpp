// The sentry: placed by the Engineer's ultimate, built and repaired with his wrench, aiming
// and firing at enemies only once built (the first one in its sphere, never a hidden Spy),
// shot down by enemies; its messages checked where they arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "heroes/damage.h"
#include "platform/animation.h"
#include "platform/realtime/network_view.h"
#include "tests/heroes/engineer/engineer_room.h"

namespace skirmish::test {
namespace {

// Both spots are measured from the floor's origin, where the Engineer starts: this one is about 17
// units away diagonally, the next one 10 units straight ahead along +z.
const Vec3 kOutOfSight(12.0f, kFloor, -12.0f);  // beyond the sentry's sphere
const Vec3 kInSight(0.0f, kFloor, 10.0f);

// Fixture for one enemy hero parked out of the sentry's reach. Each test brings him in when it
// wants a target, so nothing is shot while the sentry is being placed or built.
class SentryInRoom : public EngineerRoom {
 protected:
  // The default list lets tests use the fixture as it is, with one enemy Soldier, while a derived
  // fixture can pass a longer list. Client 1 must exist in either case, since SetUp() moves him.
  explicit SentryInRoom(std::vector<RoomPlayer> others = {{kTeamBlue, HeroId::Soldier}})
      : EngineerRoom(std::move(others)) {}
  void SetUp() override {
    EngineerRoom::SetUp();
    // A failed ASSERT in the base SetUp() returns only from that function, so without this check
    // the lines below would go on with heroes that may not exist.
    if (HasFatalFailure()) return;
    stand(kEnemyId, kOutOfSight);
    enemy = hero(1, kEnemyId);
  }
  // Places a sentry and builds it to the end, keeping it in `sentry` and returning its health on
  // client 0, the owner. The checks are EXPECTs because ASSERT cannot be used in a function that
  // returns a value. The Engineer is left 1.2 units from the sentry on its -z side, wrench in
  // hand, so tests that need a clear line of fire move him away.
  SentryHealth& built() {
    sentry = placeSentry();
    EXPECT_NE(sentry, nullptr);
    // buildWithWrench() gives up after 40 hits, so a result below 40 means that it stopped because
    // the sentry was ready.
    EXPECT_LT(buildWithWrench(), 40);
    return *sentryOn(0, *sentry);
  }
  // The enemy walks into the sphere, facing away.
  void enemyInSight() { stand(kEnemyId, kInSight, 180.0f); }

  Character* enemy = nullptr;
  GameObject* sentry = nullptr;
};

TEST_F(SentryInRoom, AnUnbuiltKitNeverFiresAndTheWrenchBuildsItOneStageAHit) {
  sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  // `health` is the sentry on its owner's client and `copy` the same sentry on client 1. The hits
  // are made on the first, and the second can only follow through messages.
  SentryHealth& health = *sentryOn(0, *sentry);
  SentryHealth* copy = sentryOn(1, *sentry);
  ASSERT_NE(copy, nullptr) << "the sentry is spawned on every client";
  EXPECT_TRUE(copy->setUp()) << "and bound there to its Engineer";
  EXPECT_EQ(health.currentHealth, 0.0f) << "a new sentry is an empty kit";
  EXPECT_EQ(control->currentWeapon, 0) << "the Engineer takes his wrench";

  enemyInSight();
  const float full = enemy->healthController->currentHealth;
  match.sim().runFor(3.0);
  EXPECT_EQ(enemy->healthController->currentHealth, full) << "a kit does not fire";

  // Each hit shows at most one new stage; the last comes only at full health after 1..4.
  stand(kEnemyId, kOutOfSight);
  const float maxHealth = health.maxHealth;
  int hits = 0;
  int stage = 0;
  while (!control->turret->realdy && hits < 40) {
    pressFire();
    ++hits;
    const int now = health.stage();
    // A hit may leave the stage as it was, so the bound is one-sided: going from 2 to 2 or 3
    // passes, from 2 to 4 fails.
    EXPECT_LE(now - stage, 1) << "hit " << hits;
    if (now == 5) {
      EXPECT_EQ(health.currentHealth, maxHealth) << "finished only at full health";
    }
    // Checked after every hit, in both directions: the sentry may not be ready at stage 4, nor
    // still unready at stage 5.
    EXPECT_EQ(control->turret->realdy, now == 5);
    stage = now;
  }
  EXPECT_EQ(stage, 5);
  // Follows from the limit of one stage a hit: getting from 0 to 5 takes at least five hits,
  // however much each one repairs.
  EXPECT_GE(hits, 5);
  EXPECT_EQ(copy->stage(), 5) << "the copy follows the build";
  EXPECT_FLOAT_EQ(copy->currentHealth, health.currentHealth);
  EXPECT_TRUE(copy->turretController->realdy);
}

// Even a wrench that fills the sentry at once needs five hits: one stage each.
TEST_F(SentryInRoom, AWrenchThatFillsTheKitAtOnceStillNeedsFiveHits) {
  // Raised before the first swing, so that health is no longer what holds the build back and the
  // stage limit alone decides the number of hits.
  control->damageManagerFPS->damage = 1000.0f;
  sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  SentryHealth& health = *sentryOn(0, *sentry);
  EXPECT_EQ(buildWithWrench(), 5);
  // Five hits of 1000 still end at exactly the maximum, so the repair is capped there.
  EXPECT_EQ(health.currentHealth, static_cast<float>(health.maxHealth));
  EXPECT_EQ(health.stage(), 5);
}

TEST_F(SentryInRoom, TheGunDoesNotRepairTheWrenchDoes) {
  sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  SentryHealth& health = *sentryOn(0, *sentry);
  const Vec3 at = health.transform().position();
  // The same spot buildWithWrench() uses, within the wrench's reach. The gun and the wrench are
  // then tried from one place, and the weapon is the only difference.
  stand(kEngineerId, Vec3(at.x, kFloor, at.z - 1.2f));
  // Placing a sentry puts the wrench in his hands, so the gun has to be selected again.
  control->SwitchWeapon(1);
  aim(40.0f);  // down at the kit
  for (int i = 0; i < 3; ++i) pressFire(0.05, 0.4);
  // Proves that the gun really fired. Without it, the unchanged health below would also pass if no
  // shot had been made at all.
  EXPECT_EQ(control->clipBullets(), control->clipBulletAmount - 3) << "three shots at it";
  EXPECT_EQ(health.currentHealth, 0.0f);
  EXPECT_EQ(health.stage(), 0);
  control->SwitchWeapon(0);
  pressFire();
  EXPECT_EQ(health.stage(), 1) << "the wrench repairs from the same spot";
}

TEST_F(SentryInRoom, AFreshKitDiesFromTheFirstEnemyHitWhichCountsAsDamageNotAKill) {
  sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  SentryHealth& health = *sentryOn(0, *sentry);
  SentryHealth* copy = sentryOn(1, *sentry);
  // The id is taken now because the object is gone by the end of the test, when only a lookup by
  // id can show that it was removed.
  const int viewId = sentry->getComponent<NetworkView>()->viewId();
  // The shot is made on client 0, where the sentry is owned, so the attacker is that world's copy
  // of the enemy. An unbuilt kit has 0 health, so 1 point of damage is enough.
  shotInto(0, health, *hero(0, kEnemyId), 1.0f);
  EXPECT_TRUE(health.death);
  EXPECT_TRUE(control->turret->death);
  match.sim().runFor(0.3);
  EXPECT_TRUE(copy->death) << "the copy dies on the owner's word";
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(record(i, kEnemyId).damage, 1.0f) << "client " << i;
    EXPECT_EQ(record(i, kEnemyId).kill, 0) << "client " << i;
    EXPECT_EQ(record(i, kEngineerId).deaths, 0) << "client " << i;
  }
  // The kit died during the 0.2 s inside shotInto(), so with 0.3 s and 4.4 s more the wreck is 4.7
  // to 4.9 s old here and still present. After another 0.6 s it is at least 5.3 s old and must be
  // gone on both clients.
  match.sim().runFor(4.4);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(world(i).system<RealtimeClient>()->findView(viewId), nullptr) << "the wreck stays on client " << i;
  }
  match.sim().runFor(0.6);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(world(i).system<RealtimeClient>()->findView(viewId), nullptr) << "removed on client " << i;
  }
}

TEST_F(SentryInRoom, ABuiltSentryTakesTheFirstEnemyInSightAndCreditsTheEngineer) {
  SentryHealth& health = built();
  EXPECT_TRUE(health.turretController->isActiveAndEnabled());
  const float full = enemy->healthController->currentHealth;
  stand(kEngineerId, Vec3(-5.0f, kFloor, 0.0f));
  stand(kEnemyId, Vec3(6.0f, kFloor, 9.0f), 180.0f);  // off the head's first heading
  ASSERT_TRUE(match.sim().runUntil([&] { return enemy->healthController->currentHealth < full; }, 5.0))
      << "the copy's shots hurt the enemy where he is owned";
  // The height is dropped so that only the heading is compared. A dot product above 0.99 allows
  // the head to be off by about 8 degrees.
  const Vec3 toEnemy = enemy->transform().position() - health.transform().position();
  const Vec3 facing = sentryOn(1, *sentry)->turretController->topTurret->transform().forward();
  EXPECT_GT(glm::dot(glm::normalize(Vec3(toEnemy.x, 0.0f, toEnemy.z)), facing), 0.99f)
      << "the copy's head turned as the owner's did";
  match.sim().runFor(0.5);
  // Measured after the extra half second, so hits that landed in the meantime are included and
  // their messages have had time to arrive. The damage credited and the health lost must then
  // agree on both clients.
  const float lost = full - enemy->healthController->currentHealth;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(record(i, kEngineerId).damage, lost) << "client " << i;
    EXPECT_FLOAT_EQ(hero(i, kEnemyId)->healthController->currentHealth, full - lost) << "client " << i;
  }
}

TEST_F(SentryInRoom, AClientJoiningAfterTheBuildSeesTheFinishedSentry) {
  SentryHealth& health = built();
  const int late = match.sim().addClient();
  // The new world gets its systems and match data before it joins, so they are in place when the
  // room's objects start to arrive.
  addClientSystems(match.world(late));
  match.sim().client(late).setAutomaticallySyncScene(true);
  prepareMatch(match.world(late), match.actors(), 0, 300);
  ASSERT_TRUE(match.sim().join(late, "match"));
  // The sentry was built before this client existed, so it saw none of the hits. The wait ends as
  // soon as the sentry appears, and the second after it leaves time for its state to arrive.
  ASSERT_TRUE(match.sim().runUntil([&] { return sentryOn(late, *sentry) != nullptr; }, 60.0));
  match.sim().runFor(1.0);
  const SentryHealth* copy = sentryOn(late, *sentry);
  EXPECT_TRUE(copy->setUp());
  EXPECT_EQ(copy->stage(), 5) << "not the empty kit";
  EXPECT_FLOAT_EQ(copy->currentHealth, health.currentHealth);
  ASSERT_TRUE(copy->fillHealth);
  EXPECT_FLOAT_EQ(copy->fillHealth->fillAmount(), 1.0f) << "its bar full";
  EXPECT_TRUE(copy->turretController->realdy);
}

TEST_F(SentryInRoom, AHiddenHeroIsNeverTargetedAndHidingStopsTheFire) {
  SentryHealth& health = built();
  Sentry& turret = *health.turretController;
  HealthController& mine = *enemy->healthController;
  const float full = mine.currentHealth;
  // The flag is set by hand on both clients, because each world has its own copy of the hero and
  // no message is sent here to carry it across.
  for (int i = 0; i < 2; ++i) hero(i, kEnemyId)->healthController->hided = true;
  enemyInSight();
  match.sim().runFor(4.0);
  EXPECT_EQ(mine.currentHealth, full) << "invisible, he walks past";
  EXPECT_TRUE(turret.enemies.empty());

  for (int i = 0; i < 2; ++i) hero(i, kEnemyId)->healthController->hided = false;
  // The enemy has not moved since he was hidden, so the sentry has to find someone already inside
  // its sphere, not just someone entering it.
  ASSERT_TRUE(match.sim().runUntil([&] { return mine.currentHealth < full; }, 6.0)) << "seen at the next reset";
  for (int i = 0; i < 2; ++i) hero(i, kEnemyId)->healthController->hided = true;
  match.sim().runFor(0.5);
  EXPECT_FALSE(turret.gunAnimator->getBool("Shoot")) << "turning invisible ends the fire";
  // Taken half a second after hiding, so that shots already in flight have landed and do not count
  // as new fire.
  const float after = mine.currentHealth;
  match.sim().runFor(3.0);
  EXPECT_EQ(mine.currentHealth, after);
}

TEST_F(SentryInRoom, AfterTheMatchEndsSentriesNeitherFireNorTakeHits) {
  SentryHealth& health = built();
  // Each world has its own arena, so the match has to be ended on both of them.
  for (int i = 0; i < 2; ++i) arena(world(i)).BeginEndGame();
  const float full = enemy->healthController->currentHealth;
  enemyInSight();
  match.sim().runFor(3.0);
  EXPECT_EQ(enemy->healthController->currentHealth, full);
  const float before = health.currentHealth;
  shotInto(0, health, *hero(0, kEnemyId), 30.0f);
  EXPECT_EQ(health.currentHealth, before);
  EXPECT_FLOAT_EQ(record(0, kEnemyId).damage, 0.0f) << "the board is final";
}

// --- the Engineer's ultimate

TEST_F(SentryInRoom, NoGroundWithinTenUnitsPlacesNothingAndKeepsTheUltimateReady) {
  // The box is 1 unit high and centred half a unit below kFloor + 50, so its top is exactly where
  // the Engineer stands. It reaches only 1 unit from him to each side, and past its edge the floor
  // is 50 units down.
  addBox(world(0), "Ledge", Vec3(0.0f, kFloor + 50.0f - 0.5f, 0.0f), Vec3(2.0f, 1.0f, 2.0f));
  stand(kEngineerId, Vec3(0.0f, kFloor + 50.0f, 0.0f));
  EXPECT_EQ(placeSentry(), nullptr);
  EXPECT_TRUE(control->canUltimate) << "a miss hands the ultimate back";

  // The cooldown of the miss must not cut short the one of the next placement.
  match.sim().runFor(10.0);
  stand(kEngineerId, Vec3(0.0f, kFloor, 0.0f));
  ASSERT_NE(placeSentry(), nullptr);
  EXPECT_FALSE(control->canUltimate);
  // placeSentry() has already used 0.5 s, so this check comes 1.5 s before the cooldown ends and
  // the last one 0.5 s after it. A timer left over from the miss, started more than 10 s earlier,
  // would hand the ultimate back too soon and fail the first check.
  match.sim().runFor(control->ultimateCooldown() - 2.0);
  EXPECT_FALSE(control->canUltimate) << "one cooldown, from the placement on";
  match.sim().runFor(2.0);
  EXPECT_TRUE(control->canUltimate);

  // A miss's cooldown, running out later, leaves the view to the player.
  stand(kEngineerId, Vec3(0.0f, kFloor + 50.0f, 0.0f));
  // Called directly because placeSentry() reports control->turret, which the earlier placement has
  // set. Here canUltimate is what tells a miss.
  control->Ultimate();
  match.sim().runFor(0.5);
  ASSERT_TRUE(control->canUltimate) << "missed";
  control->SwitchTPS();
  ASSERT_FALSE(control->character->FPSMode);
  match.sim().runFor(control->ultimateCooldown() + 1.0);
  EXPECT_FALSE(control->character->FPSMode);
}

// --- among several enemies

constexpr PlayerId kEnemyEngineerId = 2;
// Ids equal client indices, so this one and kEnemyEngineerId must match the order of the list
// given to the fixture below.
constexpr PlayerId kSpyPlayerId = 3;

// Client 1 a Soldier, client 2 an Engineer, client 3 a Spy: all enemies of the Engineer.
class SentryAmongEnemies : public SentryInRoom {
 protected:
  SentryAmongEnemies()
      : SentryInRoom({{kTeamBlue, HeroId::Soldier}, {kTeamBlue, HeroId::Engineer}, {kTeamBlue, HeroId::Spy}}) {}
  void SetUp() override {
    SentryInRoom::SetUp();
    if (HasFatalFailure()) return;
    stand(kEnemyEngineerId, Vec3(-12.0f, kFloor, -12.0f));
    stand(kSpyPlayerId, Vec3(0.0f, kFloor, -14.0f));
    match.sim().runFor(0.3);
  }
  // The hero's health on his own client, where the sentry's hits take effect. Tests read it here
  // instead of on a copy that lags behind.
  HealthController& owned(PlayerId id) { return *hero(id, id)->healthController; }
};

TEST_F(SentryAmongEnemies, TheSentryKeepsFiringAtTheFirstEnemyInItsSphere) {
  built();
  stand(kEngineerId, Vec3(-14.0f, kFloor, -14.0f));  // out of the way of the shots
  HealthController& first = owned(kEnemyId);
  HealthController& second = owned(kEnemyEngineerId);
  const float firstFull = first.currentHealth;
  const float secondFull = second.currentHealth;
  stand(kEnemyId, Vec3(-4.0f, kFloor, 9.0f), 180.0f);
  ASSERT_TRUE(match.sim().runUntil([&] { return first.currentHealth < firstFull; }, 5.0));
  // The mirror image of the first enemy's spot, so the order in which the two came in sets them
  // apart.
  stand(kEnemyEngineerId, Vec3(4.0f, kFloor, 9.0f), 180.0f);
  match.sim().runFor(1.5);
  // Had the first enemy died, the sentry would be free to turn to the second, and the check below
  // would prove nothing.
  ASSERT_FALSE(first.death);
  EXPECT_EQ(second.currentHealth, secondFull) << "the second one in waits his turn";
  EXPECT_LT(first.currentHealth, firstFull);

  stand(kEnemyId, kOutOfSight);
  EXPECT_TRUE(match.sim().runUntil([&] { return second.currentHealth < secondFull; }, 5.0))
      << "the first one gone, the next one is the target";
}

TEST_F(SentryAmongEnemies, ASpyInvisibleByHisUltimateWalksPastASentry) {
  built();
  stand(kEngineerId, Vec3(-14.0f, kFloor, -14.0f));
  Character& spy = *hero(kSpyPlayerId, kSpyPlayerId);
  HealthController& health = *spy.healthController;
  const float full = health.currentHealth;
  // Unlike the test that sets the flag by hand, this one goes through the Spy's own control, so
  // hiding also has to travel from his client to the sentry's.
  spy.characterController->Ultimate();
  match.sim().runFor(0.3);
  ASSERT_TRUE(hero(0, kSpyPlayerId)->healthController->hided) << "hidden on the sentry's client too";
  stand(kSpyPlayerId, kInSight, 180.0f);
  match.sim().runFor(4.0);
  EXPECT_EQ(health.currentHealth, full);
  EXPECT_TRUE(control->turret->enemies.empty());
}

// --- the sentry's messages

TEST_F(SentryAmongEnemies, MessagesFromAnyoneButTheOwnerOrWithBadValuesChangeNothing) {
  sentry = placeSentry();
  ASSERT_NE(sentry, nullptr);
  SentryHealth& health = *sentryOn(0, *sentry);
  SentryHealth& copy = *sentryOn(1, *sentry);
  // This view belongs to client 1, which does not own the sentry. The other view is the owner's,
  // so its messages pass the sender check and only their values can be refused.
  NetworkView& copyView = *copy.gameObject().getComponent<NetworkView>();
  NetworkView& ownerView = *sentry->getComponent<NetworkView>();
  // A peer speaks for the owner.
  ASSERT_TRUE(copyView.rpc("RPC_Death", MessageTarget::Others, static_cast<int>(kEnemyId)));
  // The owner's view, but values a sentry cannot take.
  ASSERT_TRUE(ownerView.rpc("RPC_TakeDamage", MessageTarget::Others, -50.0f, static_cast<int>(kEnemyId)));
  // Players here have ids 0 to 3, so 77 names nobody, neither as an attacker nor as a killer.
  ASSERT_TRUE(ownerView.rpc("RPC_TakeDamage", MessageTarget::Others, 5.0f, 77));
  ASSERT_TRUE(ownerView.rpc("RPC_Death", MessageTarget::Others, 77));
  // This id is a real player, but a Soldier, so he cannot be the Engineer a sentry belongs to.
  ASSERT_TRUE(ownerView.rpc("RPC_SetupSentry", MessageTarget::Others, static_cast<int>(kEnemyId)));
  // Engineers, but one the sender does not play, and one of the other team.
  ASSERT_TRUE(ownerView.rpc("RPC_SetupSentry", MessageTarget::Others, static_cast<int>(kEnemyEngineerId)));
  ASSERT_TRUE(ownerView.rpc("RPC_BuildCompleted", MessageTarget::Others, static_cast<int>(kEnemyEngineerId)));
  match.sim().runFor(0.5);
  EXPECT_FALSE(health.death);
  EXPECT_FALSE(copy.death);
  // Still the empty kit's 0: the damage of -50 has not healed it.
  EXPECT_EQ(copy.currentHealth, 0.0f);
  EXPECT_EQ(copy.turretController->character.get(), hero(1, kEngineerId)) << "nor another client's Engineer";
  EXPECT_EQ(copy.team, kTeamRed);
  EXPECT_FALSE(copy.turretController->realdy) << "an enemy Engineer completes nothing";
  EXPECT_FLOAT_EQ(record(1, kEnemyId).damage, 0.0f);
}

// Until its set-up arrives, a copy takes no other word about the sentry.
TEST_F(SentryInRoom, ACopyNotSetUpYetDropsEveryOtherMessage) {
  // Spawned directly instead of by the ultimate, so no set-up message follows and the copy stays
  // unbound until the test sends one.
  auto made = world(0).system<RealtimeClient>()->instantiate(EngineerController::kSentryResource,
                                                             Vec3(0.0f, kFloor + 0.28f, 3.0f), kIdentityRotation);
  ASSERT_TRUE(made.ok());
  GameObject& placed = *made.value();
  match.sim().runFor(0.5);
  SentryHealth* copy = sentryOn(1, placed);
  ASSERT_NE(copy, nullptr);
  ASSERT_FALSE(copy->setUp());
  std::vector<GameObject*> shots;
  world(1).findAllWithTag("Bullet", shots);
  const std::size_t before = shots.size();
  NetworkView& ownerView = *placed.getComponent<NetworkView>();
  const int enemyId = static_cast<int>(kEnemyId);
  ASSERT_TRUE(ownerView.rpc("RPC_BuildCompleted", MessageTarget::Others, static_cast<int>(kEngineerId)));
  ASSERT_TRUE(ownerView.rpc("RPC_TakeDamage", MessageTarget::Others, 5.0f, enemyId));
  ASSERT_TRUE(ownerView.rpc("RPC_Shoot", MessageTarget::Others));
  ASSERT_TRUE(ownerView.rpc("RPC_Death", MessageTarget::Others, enemyId));
  match.sim().runFor(0.5);
  EXPECT_FALSE(copy->setUp());
  EXPECT_FALSE(copy->death);
  EXPECT_FALSE(copy->turretController->realdy);
  world(1).findAllWithTag("Bullet", shots);
  EXPECT_EQ(shots.size(), before);
  EXPECT_FLOAT_EQ(record(1, kEnemyId).damage, 0.0f);

  // Sent through the same view as the refused messages, so this shows that they did arrive and
  // were dropped only for want of a set-up.
  ASSERT_TRUE(ownerView.rpc("RPC_SetupSentry", MessageTarget::Others, static_cast<int>(kEngineerId)));
  match.sim().runFor(0.5);
  EXPECT_TRUE(copy->setUp()) << "the set-up itself is taken";
}

TEST_F(SentryInRoom, ACopyMakesABoundedNumberOfShotsASecond) {
  SentryHealth& health = built();
  stand(kEngineerId, Vec3(-14.0f, kFloor, -14.0f));  // out of the way of the shots
  // The Engineer's shots only: the bots fight meanwhile.
  auto sentryShots = [&] {
    std::vector<GameObject*> shots;
    world(1).findAllWithTag("Bullet", shots);
    return std::count_if(shots.begin(), shots.end(), [](GameObject* shot) {
      const Damage* d = shot->getComponentInChildren<Damage>(true);
      // Bullets are told apart by their attacker: a sentry's shots carry the Engineer's id.
      return d != nullptr && d->attackerID() == kEngineerId;
    });
  };
  const auto before = sentryShots();
  SentryMessages& rpc = *health.gameObject().getComponent<SentryMessages>();
  // All 500 go out with no simulated time between them. The enemy is still out of sight, so the
  // sentry adds no shots of its own, and client 1 must turn the burst into exactly 20 bullets.
  for (int i = 0; i < 500; ++i) rpc.SendShoot();
  match.sim().runFor(0.3);
  EXPECT_EQ(sentryShots() - before, 20);
}

}  // namespace
}  // namespace skirmish::test
