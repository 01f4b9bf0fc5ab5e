#include <gtest/gtest.h>

#include "bots/field_of_view.h"
#include "heroes/health_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {
namespace {

constexpr int kHeroLayer = 11;
constexpr int kWallLayer = 9;

// The bot stands at the origin looking along +z, team 0, with the template's sight.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : physics(addPhysics(world)) {}

  HealthController& hero(const std::string& name, Vec3 feet, int team) {
    GameObject& o = world.createObject(name);
    o.setLayer(kHeroLayer);
    o.transform().setPosition(feet);
    o.addComponent<CapsuleCollider>();
    auto& health = o.addComponent<HealthController>();
    health.team = static_cast<Team>(team);
    return health;
  }
  void wall(Vec3 centre) {
    GameObject& o = world.createObject("Wall");
    o.setLayer(kWallLayer);
    o.transform().setPosition(centre);
    o.addComponent<BoxCollider>().setSize(Vec3(4.0f, 4.0f, 0.5f));
  }
  // The names of what one scan finds: enemies, then teammates.
  std::pair<std::vector<std::string>, std::vector<std::string>> scan(const Character* self = nullptr) {
    world.step(0.02f);
    scanForTargets(physics, Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), kTeamRed, view, self, {colliders, enemies, teammates});
    auto names = [](const std::vector<Ref<HealthController>>& list) {
      std::vector<std::string> out;
      for (const auto& h : list) out.push_back(h->gameObject().name());
      return out;
    };
    return {names(enemies), names(teammates)};
  }

  World world;
  PhysicsWorld& physics;
  ViewSettings view;
  std::vector<Collider*> colliders;
  std::vector<Ref<HealthController>> enemies;
  std::vector<Ref<HealthController>> teammates;
};

using Names = std::vector<std::string>;

TEST_F(ScanTest, AVisibleLivingEnemyIsTheOnlyEntry) {
  hero("Near", Vec3(1.0f, 0.0f, 8.0f), kTeamBlue);
  hero("Far", Vec3(-1.0f, 0.0f, 12.0f), kTeamBlue);
  EXPECT_EQ(scan().first, Names{"Near"});
}

TEST_F(ScanTest, WhatIsNoTarget) {
  hero("Hidden", Vec3(0.0f, 0.0f, 5.0f), kTeamBlue).hided = true;
  hero("Dead", Vec3(1.0f, 0.0f, 6.0f), kTeamBlue).death = true;
  hero("BehindWall", Vec3(-6.0f, 0.0f, 10.0f), kTeamBlue);
  wall(Vec3(-3.6f, 1.0f, 6.0f));
  hero("Behind", Vec3(0.0f, 0.0f, -6.0f), kTeamBlue);
  hero("Beyond", Vec3(0.0f, 0.0f, view.viewRadius + 1.0f), kTeamBlue);
  hero("Overhead", Vec3(0.0f, 3.0f, 0.0f), kTeamBlue);
  hero("DeadMate", Vec3(2.0f, 0.0f, 4.0f), kTeamRed).death = true;
  const auto [foes, mates] = scan();
  EXPECT_TRUE(foes.empty()) << foes.front();
  EXPECT_TRUE(mates.empty());
}

// The query returns the nearest first: a teammate beyond the enemy is not reached.
TEST_F(ScanTest, TeammatesAreThoseSeenBeforeTheEnemy) {
  hero("MateNear", Vec3(1.0f, 0.0f, 3.0f), kTeamRed);
  hero("Enemy", Vec3(0.0f, 0.0f, 7.0f), kTeamBlue);
  hero("MateFar", Vec3(-1.0f, 0.0f, 11.0f), kTeamRed);
  EXPECT_EQ(scan(), std::make_pair(Names{"Enemy"}, Names{"MateNear"}));
}

TEST_F(ScanTest, WithoutAnEnemyEveryVisibleLivingTeammateCounts) {
  hero("A", Vec3(1.0f, 0.0f, 3.0f), kTeamRed);
  hero("B", Vec3(-1.0f, 0.0f, 11.0f), kTeamRed);
  EXPECT_EQ(scan().second, (Names{"A", "B"}));
}

// The finder's own body is in the query too: never its own teammate, never a target.
TEST_F(ScanTest, TheBotsOwnHeroIsSkipped) {
  GameObject& me = world.createObject("Me");
  me.setLayer(kHeroLayer);
  me.transform().setPosition(Vec3(0.0f, 0.0f, 0.3f));
  me.addComponent<CapsuleCollider>();
  Character& self = me.addComponent<Character>();
  me.addComponent<HealthController>().team = kTeamRed;
  EXPECT_TRUE(scan(&self).second.empty());
}

TEST_F(ScanTest, ADeadBotSeesNothingAndAGoneEnemyIsNoTarget) {
  HealthController& foe = hero("Enemy", Vec3(0.0f, 0.0f, 6.0f), kTeamBlue);
  GameObject& bot = world.createObject("Bot");
  auto& finder = bot.addComponent<FieldOfView>();
  Character& me = world.createObject("BotHero").addComponent<Character>();
  finder.character = me;
  world.step(0.02f);
  finder.FindVisibleTargets();
  ASSERT_EQ(finder.target(), &foe);
  world.destroy(foe.gameObject());
  world.step(0.02f);
  EXPECT_EQ(finder.target(), nullptr);
  hero("Another", Vec3(0.0f, 0.0f, 6.0f), kTeamBlue);
  me.death = true;
  world.step(0.02f);
  finder.FindVisibleTargets();
  EXPECT_TRUE(finder.enemies.empty());
  EXPECT_EQ(finder.target(), nullptr);
}

}  // namespace
}  // namespace skirmish
