// The Spy's invisibility between two clients (client 0's Spy, client 1's enemy), his knife
// on a copy, and a bot Spy's return to his gun.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heroes/classes/spy_controller.h"
#include "heroes/damage.h"
#include "platform/render/mesh_materials.h"
#include "tests/heroes/support/support_room.h"

namespace skirmish::test {
namespace {

class SpyRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(room.open({HeroId::Spy, HeroId::Soldier, false}));
    spy = dynamic_cast<SpyController*>(room.hero->characterController.get());
    spyCopy = dynamic_cast<SpyController*>(room.heroCopy->characterController.get());
    ASSERT_TRUE(spy != nullptr && spyCopy != nullptr) << "the Spy's template carries his class";
    ownLook = room.hero->skinned->materials();
  }
  bool hidden(const Character& c) const { return c.healthController->hided; }
  void hit() { room.hero->healthController->TakeDamage(1.0f, room.other->playerID); }

  SupportRoom room;
  SpyController* spy = nullptr;
  SpyController* spyCopy = nullptr;
  std::vector<std::string> ownLook;
};

TEST_F(SpyRoom, InvisibilityHidesHimEverywhereAndAnyHitEndsItEverywhere) {
  spy->Ultimate();
  room.run(0.3);
  EXPECT_TRUE(spy->invisible());
  EXPECT_TRUE(spyCopy->invisible());
  EXPECT_TRUE(hidden(*room.hero) && hidden(*room.heroCopy)) << "target finders skip him on every client";
  EXPECT_EQ(room.hero->skinned->materials(), spy->throwMaterials) << "his own look while invisible";
  EXPECT_EQ(room.heroCopy->skinned->materials(), std::vector<std::string>{spy->botThrowMaterial});
  EXPECT_FALSE(room.heroCopy->healthController->HeadUI->activeSelf());
  EXPECT_EQ(spy->currentWeapon, SpyController::kKnife);

  hit();
  room.run(0.2);
  EXPECT_FALSE(spy->invisible());
  EXPECT_FALSE(spyCopy->invisible());
  EXPECT_FALSE(hidden(*room.hero) || hidden(*room.heroCopy));
  EXPECT_EQ(room.hero->skinned->materials(), ownLook);
  EXPECT_EQ(room.heroCopy->skinned->materials(), ownLook);
  EXPECT_TRUE(room.heroCopy->healthController->HeadUI->activeSelf());
}

// What he wears goes invisible with him on every client, and comes back when it ends.
TEST_F(SpyRoom, HisWornHelmetAndItemHideAndComeBackWithTheInvisibility) {
  spy->WearHelmet("crown_of_victory");
  spy->WearMisc("engineer_tool_belt");
  room.run(0.3);
  std::vector<GameObject*> worn;
  for (Character* c : {room.hero, room.heroCopy}) {
    GameObject* helmet = c->characterController->helmetObj.get();
    GameObject* item = findBelow(c->gameObject(), "engineer_tool_belt");
    ASSERT_TRUE(helmet != nullptr && item != nullptr);
    worn.insert(worn.end(), {helmet, item});
  }
  spy->Ultimate();
  room.run(0.3);
  for (GameObject* o : worn) EXPECT_FALSE(o->activeSelf()) << o->name();
  hit();
  room.run(0.2);
  for (GameObject* o : worn) EXPECT_TRUE(o->activeSelf()) << o->name();
}

// A copy opens its knife on the attack clip; a switch that arrives before the clip's end
// closes it.
TEST_F(SpyRoom, ACopysKnifeClosesOnASwitchMidStab) {
  GameObject& zone = spyCopy->damageManager->gameObject();
  spy->SwitchWeapon(SpyController::kKnife);
  room.run(0.2);
  ASSERT_EQ(spyCopy->currentWeapon, SpyController::kKnife);
  spyCopy->Shoot();  // the clip's "FireTypeActive"
  ASSERT_TRUE(zone.activeSelf());
  spy->SwitchWeapon(SpyController::kGun);
  room.run(0.2);
  ASSERT_EQ(spyCopy->currentWeapon, SpyController::kGun);
  EXPECT_FALSE(zone.activeSelf());
  zone.setActive(true);  // as if the switch had left it open
  spyCopy->_EndShoot();  // "FinishFireTypeActive", with the gun by now
  EXPECT_FALSE(zone.activeSelf());
}

TEST_F(SpyRoom, AnInvisibleSpyIsHeldToTheKnifeUntilItEnds) {
  spy->Ultimate();
  room.run(0.3);
  spy->SwitchWeapon(SpyController::kGun);
  room.run(0.3);
  EXPECT_EQ(spy->currentWeapon, SpyController::kKnife);
  EXPECT_EQ(spyCopy->currentWeapon, SpyController::kKnife);
  room.run(10.0);
  ASSERT_FALSE(spy->invisible()) << "10 s are up";
  EXPECT_FALSE(spyCopy->invisible());
  spy->SwitchWeapon(SpyController::kGun);
  room.run(0.3);
  EXPECT_EQ(spy->currentWeapon, SpyController::kGun);
  EXPECT_EQ(spyCopy->currentWeapon, SpyController::kGun);
}

// An invisibility ended early by a hit leaves its clock behind; the next one runs its own
// full 10 s.
TEST_F(SpyRoom, InvisibilityClocksNeverStack) {
  spy->Ultimate();
  room.run(1.0);
  hit();
  room.run(4.0);
  spy->canUltimate = true;  // as if the cooldown were over
  spy->Ultimate();
  room.run(7.0);  // the first clock would have run out now
  EXPECT_TRUE(spy->invisible());
  EXPECT_TRUE(spyCopy->invisible());
  room.run(3.5);
  EXPECT_FALSE(spy->invisible());
}

TEST_F(SpyRoom, NoInvisibilityWhenDeadOrAfterTheMatch) {
  room.hero->healthController->Death(room.hero->playerID);
  room.run(0.2);
  spy->Ultimate();
  EXPECT_FALSE(spy->invisible());
  EXPECT_TRUE(spy->canUltimate) << "nothing was used";
  arena(room.match.world(0)).endGame = true;
  room.hero->death = false;
  spy->Ultimate();
  EXPECT_FALSE(spy->invisible());
  EXPECT_FALSE(hidden(*room.hero));
}

// Killed by the kill zone while invisible: when the invisibility runs out, no client shows
// the overhead bar over his body.
TEST_F(SpyRoom, TheEndOfInvisibilityShowsNoBarOverADeadSpy) {
  arena(room.match.world(0)).maxTimeRespawn = 30;
  spy->Ultimate();
  room.run(0.5);
  room.hero->healthController->Death(room.hero->playerID);
  ASSERT_TRUE(room.match.sim().runUntil([&] { return !spyCopy->invisible(); }, 12.0));
  room.run(0.2);
  EXPECT_TRUE(room.heroCopy->death);
  EXPECT_FALSE(room.heroCopy->healthController->HeadUI->activeSelf());
}

// A bot Spy (every bot of this one-client match is a Spy) takes his gun again when the
// invisibility ends.
TEST(BotSpy, SwitchesBackToTheGunWhenInvisibilityEnds) {
  RoomMatch match{{.clients = 1, .mode = 0, .matchTime = 300}};
  ASSERT_TRUE(match.meet());
  RunState::instan(match.world(0))->user.character_use = static_cast<int>(HeroId::Spy);
  match.start();
  World& world = match.world(0);
  ASSERT_TRUE(match.sim().runUntil([&] { return ArenaManager::instan(world) != nullptr; }, 30.0));
  ArenaManager& a = arena(world);
  const TemplateRef spyTemplate = a.heroes[static_cast<std::size_t>(HeroId::Spy)];
  for (TemplateRef& t : a.heroes) t = spyTemplate;
  ASSERT_TRUE(match.sim().runUntil([&] { return MatchRoster::instance(world)->characters().size() >= 10; }, 60.0));
  a.StartBattle();
  Character* bot = nullptr;
  for (const RosterEntry& e : MatchRoster::instance(world)->characters()) {
    Character* c = e.character();
    if (c != nullptr && c->isBot && c->isMine()) bot = c;
  }
  ASSERT_NE(bot, nullptr);
  auto* spy = dynamic_cast<SpyController*>(bot->characterController.get());
  ASSERT_NE(spy, nullptr);
  ASSERT_EQ(spy->currentWeapon, SpyController::kGun);

  spy->Ultimate();
  match.sim().runFor(0.2);
  ASSERT_TRUE(spy->invisible());
  // Mid-stab when it ends: the switch back to the gun closes the knife.
  spy->Shoot();
  ASSERT_TRUE(spy->damageManager->gameObject().activeSelf());
  EXPECT_EQ(spy->currentWeapon, SpyController::kKnife);
  EXPECT_EQ(bot->skinned->materials(), std::vector<std::string>{spy->botThrowMaterial})
      << "a bot wears the look others see";
  EXPECT_FALSE(bot->healthController->HeadUI->activeSelf());

  PlayerId enemy = firstOnTeam(world, bot->enemyTeam);
  ASSERT_NE(enemy, kNoPlayer);
  bot->healthController->TakeDamage(1.0f, enemy);
  EXPECT_FALSE(spy->invisible());
  EXPECT_EQ(spy->currentWeapon, SpyController::kGun);
  EXPECT_FALSE(spy->damageManager->gameObject().activeSelf());
  EXPECT_EQ(bot->healthController->HeadUI->activeSelf(), !bot->death);
}

}  // namespace
}  // namespace skirmish::test
