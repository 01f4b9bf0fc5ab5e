// The fighters' own rules: the Heavy's spin and fists, the Pyro's burning flame, fists
// and flames closing when fire ends for whatever reason, the Scout's clip that blocks both weapons while it reloads, a
// robot's unarmed fists, and the ultimate that after the battle start only cools down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "heroes/classes/demoman_controller.h"
#include "heroes/classes/fist_fighter.h"
#include "heroes/classes/heavy_controller.h"
#include "heroes/classes/pyro_controller.h"
#include "heroes/classes/scout_controller.h"
#include "heroes/classes/soldier_controller.h"
#include "heroes/damage.h"
#include "heroes/projectiles/projectile.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "tests/heroes/fighters/fighter_room.h"

namespace skirmish::test {
namespace {

GameObject& part(Character& hero, std::string_view name) { return *findBelow(hero.gameObject(), name); }

int shotsOf(World& world, PlayerId attacker) {
  int n = 0;
  for (GameObject* o : world.roots()) {
    const auto* flight = o->getComponent<Projectile>();
    if (flight != nullptr && flight->damageManager && flight->damageManager->attackerID() == attacker) ++n;
  }
  return n;
}

TEST(HeavyInRoom, SpinsUpAfterTheDelayPunchesAtOnceAndAWeaponSwitchEndsTheSpin) {
  FighterRoom room;
  ASSERT_TRUE(room.open(HeroId::Heavy));
  Character& heavy = room.owned(kFighterId);
  auto& c = dynamic_cast<HeavyController&>(room.controller());
  AudioSource& source = *heavy.audioSource;
  ASSERT_GT(c.timeFireDelay, 0.1f);

  // The gun: the spin-up at once, the loop and the first shot only after the delay.
  c.UITouchFireDown();
  room.match.sim().step();
  EXPECT_EQ(room.cues(0, c.spin), 1);
  EXPECT_TRUE(heavy.gameObject().getComponent<CharacterMovement>()->animator->getBool("Fire"));
  room.match.sim().runFor(c.timeFireDelay * 0.5);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(shotsOf(room.match.world(0), kFighterId), 0);
  room.match.sim().runFor(c.timeFireDelay * 0.5 + 4 * c.timeShot);
  EXPECT_TRUE(source.isPlaying()) << "the looping weapon sound";
  EXPECT_EQ(source.clip(), "Heavy_Minigun");
  EXPECT_GE(shotsOf(room.match.world(0), kFighterId), 3);

  // Switching to the fists while the gun spins ends the spin; releasing then adds nothing.
  c.SwitchWeapon(1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FALSE(c.FPSAnimators[0]->getBool("Fire"));
  EXPECT_EQ(room.cues(0, c.end), 1);
  c.UITouchFireUp();
  room.match.sim().runFor(1.0);
  EXPECT_EQ(room.cues(0, c.end), 1);

  // The fists: no delay, the zone open 0.5 s after the punch.
  GameObject& fist = *c.fistDamageFPS;
  c.UITouchFireDown();
  room.match.sim().step();
  EXPECT_TRUE(fist.activeSelf()) << "a punch on the first frame";
  EXPECT_FLOAT_EQ(fist.getComponent<Damage>()->damage, heavy.characterStat->damage * 6.0f);
  c.UITouchFireUp();
  room.match.sim().runFor(0.5 - 0.1);
  EXPECT_TRUE(fist.activeSelf());
  room.match.sim().runFor(0.2);
  EXPECT_FALSE(fist.activeSelf());
  EXPECT_EQ(room.cues(0, c.spin), 1) << "no spin for the fists";
}

// The two muzzle lists share one index but may differ in length; each wraps on its own.
TEST(HeavyInRoom, MuzzlesAlternateAndAnIndexFromTheLongerListWrapsOnTheShorter) {
  FighterRoom room;
  ASSERT_TRUE(room.open(HeroId::Heavy));
  auto& c = dynamic_cast<HeavyController&>(room.controller());
  ASSERT_EQ(c.shotPointsFPS.size(), 2u);
  c.shootPoints.push_back(c.shootPoints.front());  // three third-person muzzles
  std::vector<int> order;
  c.nextShootPoint = 2;
  for (int i = 0; i < 3; ++i) {
    room.match.sim().runFor(c.timeShot + 0.02);
    c.Fire();
    order.push_back(c.nextShootPoint);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 0, 1}));
  // A bot shoots from the body's muzzles on every client.
  room.owned(kFighterId).isBot = true;
  c.nextShootPoint = 2;
  c._Shoot();
  EXPECT_EQ(c.nextShootPoint, 0) << "the third third-person muzzle, then the first";
  EXPECT_EQ(shotsOf(room.match.world(0), kFighterId), 4);
}

TEST(PyroInRoom, TheFlameHurtsOnEveryPhysicsStepAndSetsOneFireForFiveSeconds) {
  FighterRoom room;
  ASSERT_TRUE(room.open(HeroId::Pyro));
  room.place(kEnemyId, Vec3(0.0f, 0.0f, 4.0f));
  room.match.sim().runFor(0.2);
  HealthController& enemy = *room.owned(kEnemyId).healthController;
  ASSERT_EQ(enemy.fires.size(), 2u);
  const float perStep = room.owned(kFighterId).characterStat->damage / 15.0f;
  const auto burning = [&] {
    return std::count_if(enemy.fires.begin(), enemy.fires.end(),
                         [](const Ref<GameObject>& f) { return f->activeSelf(); });
  };

  room.controller().UITouchFireDown();
  ASSERT_TRUE(room.match.sim().runUntil([&] { return enemy.currentHealth < enemy.maxHealth; }, 1.0));
  const Time& clock = room.match.world(1).time();
  const double firstHit = clock.time;
  const float before = enemy.currentHealth;
  const double stepsFrom = clock.fixedTime;
  room.match.sim().runFor(0.5);
  const double steps = std::round((clock.fixedTime - stepsFrom) / clock.fixedDeltaTime);
  EXPECT_NEAR(before - enemy.currentHealth, steps * perStep, 1e-3f) << "a hit on every physics step";
  EXPECT_TRUE(enemy.activeFire);
  EXPECT_EQ(burning(), 1) << "many hits, one fire";
  room.controller().UITouchFireUp();
  room.match.sim().runUntil([&] { return room.match.world(1).time().time > firstHit + 4.8; }, 10.0);
  EXPECT_EQ(burning(), 1);
  room.match.sim().runFor(0.4);
  EXPECT_EQ(burning(), 0) << "out 5 s after the first hit";
  EXPECT_FALSE(enemy.activeFire);
}

TEST(ScoutInRoom, AnEmptyClipBlocksGunAndFistsUntilTheReloadEnds) {
  FighterRoom room;
  ASSERT_TRUE(room.open(HeroId::Scout));
  auto& c = dynamic_cast<ScoutController&>(room.controller());
  const std::string gun = c.shootSound[0];
  const std::string fists = c.shootSound[1];
  c.UITouchFireDown();
  ASSERT_TRUE(room.match.sim().runUntil([&] { return c.reloading(); }, 5.0));
  EXPECT_EQ(room.cues(0, gun), c.clipBulletAmount);
  EXPECT_EQ(c.clipBullets(), 0);
  room.match.sim().runFor(c.timeReload * 0.4);
  c.SwitchWeapon(1);  // still held: the fists wait for the reload too
  room.match.sim().runFor(c.timeReload * 0.4);
  EXPECT_EQ(room.cues(0, gun), c.clipBulletAmount);
  EXPECT_EQ(room.cues(0, fists), 0);
  EXPECT_FALSE(c.fistDamageFPS->activeSelf());
  room.match.sim().runFor(c.timeReload * 0.3);
  EXPECT_FALSE(c.reloading());
  EXPECT_EQ(room.cues(0, fists), 1) << "the first punch once the reload is over";
  EXPECT_TRUE(c.fistDamageFPS->activeSelf());
  c.UITouchFireUp();
}

// A copy opens its fists on the attack clip; a weapon switch that arrives before the clip's
// end closes them, and so does the clip's end with the gun selected by then.
TEST(FistFightersInRoom, ACopysFistsCloseOnASwitchMidSwing) {
  for (const HeroId fighter : {HeroId::Scout, HeroId::Heavy}) {
    SCOPED_TRACE(heroName(fighter));
    FighterRoom room;
    ASSERT_TRUE(room.open(fighter));
    HeroController& owner = room.controller();
    auto& copy = dynamic_cast<FistFighter&>(*room.hero(kEnemyId, kFighterId)->characterController);
    GameObject& fist = *copy.fistDamageTPS;
    for (const bool clipEnds : {false, true}) {
      owner.SwitchWeapon(FistFighter::kFists);
      room.match.sim().runFor(0.2);
      ASSERT_EQ(copy.currentWeapon, FistFighter::kFists);
      copy.Shoot();  // the clip's "FireTypeActive"
      ASSERT_TRUE(fist.activeSelf());
      owner.SwitchWeapon(FistFighter::kGun);
      room.match.sim().runFor(0.2);
      ASSERT_EQ(copy.currentWeapon, FistFighter::kGun);
      if (clipEnds) {
        fist.setActive(true);  // as if the switch had left it open
        copy._EndShoot();      // "FinishFireTypeActive", with the gun by now
      }
      EXPECT_FALSE(fist.activeSelf()) << (clipEnds ? "the clip's end" : "the switch") << " closes the fists";
    }
  }
}

// Fire held through a death or the match end lets go: the flame closes and stays closed
// after the respawn, the spin ends.
// The parameter: the match ends, else the fighter dies.
class HeldFire : public ::testing::TestWithParam<bool> {
 protected:
  void endIt() {
    if (GetParam()) {
      for (int i = 0; i < kFighterClients; ++i) arena(room.match.world(i)).BeginEndGame();
    } else {
      room.owned(kFighterId).healthController->Death(kEnemyId);
    }
    room.match.sim().runFor(0.3);
  }
  FighterRoom room;
};

TEST_P(HeldFire, ThePyrosFlameClosesAndStopsHurting) {
  ASSERT_TRUE(room.open(HeroId::Pyro));
  auto& c = dynamic_cast<PyroController&>(room.controller());
  room.place(kEnemyId, Vec3(0.0f, 0.0f, 4.0f));
  room.match.sim().runFor(0.2);
  HealthController& enemy = *room.owned(kEnemyId).healthController;
  c.UITouchFireDown();
  ASSERT_TRUE(room.match.sim().runUntil([&] { return enemy.currentHealth < enemy.maxHealth; }, 1.0));
  endIt();
  EXPECT_FALSE(c.bulletFPS->gameObject().activeSelf());
  EXPECT_FALSE(c.shooting());
  EXPECT_FALSE(room.owned(kFighterId).audioSource->isPlaying());
  const float after = enemy.currentHealth;
  room.match.sim().runFor(1.0);
  EXPECT_EQ(enemy.currentHealth, after) << "no flame after the end";
  if (GetParam()) return;
  room.owned(kFighterId).healthController->Respawn();
  room.match.sim().runFor(0.3);
  EXPECT_FALSE(c.bulletFPS->gameObject().activeSelf()) << "the respawn brings no flame back";
}

// The flame follows the aim: an enemy on lower ground ahead, whom the Pyro aims at, burns
// where he is owned.
TEST(PyroFlame, FollowsTheAimDownToAnEnemyBelow) {
  FighterRoom room;
  ASSERT_TRUE(room.open(HeroId::Pyro));
  for (int i = 0; i < kFighterClients; ++i) {
    addBox(room.match.world(i), "Ledge", Vec3(0.0f, kFighterFloor + 1.5f, 0.0f), Vec3(1.0f));
  }
  room.place(kFighterId, Vec3(0.0f, 2.0f, 0.0f));
  room.place(kEnemyId, Vec3(0.0f, 0.0f, 4.0f));
  CharacterMovement& aim = *room.owned(kFighterId).gameObject().getComponent<CharacterMovement>();
  aim.Look(Vec2(0.0f, -glm::degrees(std::atan(2.0f / 4.0f)) / aim.rotationSpeed));
  room.match.sim().runFor(0.3);
  room.holdFire(1.0, 0.5);
  EXPECT_LT(room.health(kEnemyId, kEnemyId), room.full(kEnemyId));
  for (int i = 0; i < kFighterClients; ++i) EXPECT_GT(room.credit(i), 0.0f) << "client " << i;
}

TEST_P(HeldFire, TheHeavysSpinEnds) {
  ASSERT_TRUE(room.open(HeroId::Heavy));
  auto& c = dynamic_cast<HeavyController&>(room.controller());
  Character& heavy = room.owned(kFighterId);
  c.UITouchFireDown();
  room.match.sim().runFor(c.timeFireDelay + 2 * c.timeShot);
  ASSERT_TRUE(heavy.audioSource->isPlaying());
  const int ends = room.cues(0, c.end);
  endIt();
  EXPECT_FALSE(c.shooting());
  EXPECT_FALSE(c.FPSAnimators[FistFighter::kGun]->getBool("Fire"));
  EXPECT_FALSE(heavy.gameObject().getComponent<CharacterMovement>()->TPSAnimator->getBool("Fire"));
  EXPECT_FALSE(heavy.audioSource->isPlaying());
  EXPECT_EQ(room.cues(0, c.end), ends + 1) << "one spin-down";
  c.UITouchFireUp();  // the player lets go of the button later
  EXPECT_EQ(room.cues(0, c.end), ends + 1) << "the late release has no spin left to end";
  if (!GetParam()) {
    c.UITouchFireDown();  // refused: he is dead
    c.UITouchFireUp();
    EXPECT_EQ(room.cues(0, c.end), ends + 1) << "a refused press spins nothing down";
  }
  // A switch to the fists now has no spin left to end.
  c.SwitchWeapon(FistFighter::kFists);
  EXPECT_EQ(room.cues(0, c.end), ends + 1);
}

INSTANTIATE_TEST_SUITE_P(Fighters, HeldFire, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AtTheMatchEnd" : "AtDeath"); });

// A robot never arms its fists, so they never open and could hurt nobody.
TEST(FighterRobots, KeepWeaponZeroAndNeverOpenUnarmedFists) {
  for (const char* name : {"Heavy", "Scout"}) {
    HeroStage stage(name);
    Character& robot = *stage.hero;
    robot.isROBOT = true;
    HeroController& c = *robot.characterController;
    c.currentWeapon = 1;
    c.StartRun();
    EXPECT_EQ(c.currentWeapon, 0) << name;
    Damage& fist = *part(robot, "FistTPS").getComponent<Damage>();
    EXPECT_FALSE(fist.character.alive()) << name;
    c.currentWeapon = 1;  // whatever asks for a punch
    c._Shoot();
    EXPECT_FALSE(fist.gameObject().activeSelf()) << name;
  }
}

TEST(FighterUltimates, AfterTheBattleStartOnlyCoolDown) {
  const HeroId rooms[2][3] = {{HeroId::Scout, HeroId::Pyro, HeroId::Soldier},
                              {HeroId::Heavy, HeroId::Demoman, HeroId::Scout}};
  for (const auto& heroes : rooms) {
    FighterRoom room;
    ASSERT_TRUE(room.open(heroes[0], heroes[1], heroes[2]));
    for (int i = 0; i < kFighterClients; ++i) {
      ASSERT_TRUE(arena(room.match.world(i)).startedGame);
      HeroController& c = *room.owned(i).characterController;
      const bool fighter = dynamic_cast<ScoutController*>(&c) || dynamic_cast<SoldierController*>(&c) ||
                           dynamic_cast<PyroController*>(&c) || dynamic_cast<DemomanController*>(&c) ||
                           dynamic_cast<HeavyController*>(&c);
      ASSERT_TRUE(fighter) << room.owned(i).heroName;
      c.Ultimate();
      EXPECT_FALSE(c.canUltimate) << room.owned(i).heroName;
      EXPECT_FALSE(c.dancing) << room.owned(i).heroName;
      EXPECT_FLOAT_EQ(c.ultimateCooldown(), static_cast<float>(c.timeWaitUltimate)) << room.owned(i).heroName;
    }
    room.match.sim().runFor(1.0);
    for (int i = 0; i < kFighterClients; ++i) {
      EXPECT_FALSE(room.hero((i + 1) % kFighterClients, i)->characterController->dancing) << "no dance on a copy";
    }
  }
}

}  // namespace
}  // namespace skirmish::test
