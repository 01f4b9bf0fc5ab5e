/*
 * Plays a two-client match by pressing the HUD's widgets at their screen positions, then checks
 * the result on the client that owns a hero and, where it matters, on the other client's copy. The
 * fixture meets the clients, picks teams and hero, starts the match and moves both heroes onto a
 * separate floor in both worlds; `touch` then turns a widget's name into pointer input spread over
 * frames. Each test is one sequence on one hero, so a step relies on the state the steps before it
 * left.
 */
#include <gtest/gtest.h>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/hud.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/heroes/hero_room.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {
namespace {

constexpr float kStage = 300.0f;  // far above the arena, out of the bots' way

// Just above the floor: the hero lands on it as from any fall.
void standAt(Character& hero, Vec3 feet) {
  hero.transform().setPositionAndRotation(feet + Vec3(0.0f, 0.1f, 0.0f), kIdentityRotation);
  hero.world().system<PhysicsWorld>()->syncTransforms();
}

// Two clients whose players are enemies, both heroes moved onto a floor of their own:
// world 0's player faces world 1's player 10 units ahead. Everything world 0's player does
// afterwards goes through the HUD's widgets, as fingers on a touch screen do it.
class HudWidgetsInRoom : public ::testing::TestWithParam<HeroId> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    // `meet()` creates each world's RunState and `start()` sends the team choices out, so team and
    // hero must be set between the two.
    for (int i = 0; i < 2; ++i) RunState::instan(match.world(i))->user.team = i;
    RunState::instan(match.world(0))->user.character_use = static_cast<int>(GetParam());
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
    for (int i = 0; i < 2; ++i) {
      // Starting the battle by direct call in both worlds spares the test the countdown.
      arena(match.world(i)).StartBattle();
      // Each world has its own physics, so each needs the floor: a box 1 thick centred at 299.5
      // has its top at 300, level with the heroes' feet.
      addBox(match.world(i), "TestFloor", Vec3(0.0f, kStage - 0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f));
    }
    player = heroOf(match.world(0), 0);
    enemy = heroOf(match.world(1), 1);
    ASSERT_TRUE(player != nullptr && enemy != nullptr && player->isMine() && enemy->isMine());
    ASSERT_TRUE(player->is(GetParam()));
    // Each hero exists twice: owned in its player's world, and as a copy in the other. The index
    // names the same hero in both worlds.
    playerCopy = heroOf(match.world(1), 0);
    enemyCopy = heroOf(match.world(0), 1);
    standAt(*player, Vec3(0.0f, kStage, 0.0f));
    standAt(*playerCopy, Vec3(0.0f, kStage, 0.0f));
    standAt(*enemy, Vec3(0.0f, kStage, 10.0f));
    standAt(*enemyCopy, Vec3(0.0f, kStage, 10.0f));
    // Lets the drop of 0.1 end before a test reads its starting position.
    match.sim().runFor(0.5);
    world().input().setMobile(true);
  }

  World& world() { return match.world(0); }
  Vec2 centreOf(std::string_view name) {
    // A missing widget is recorded as a failure and gives a dummy point, so the test goes on
    // instead of dereferencing null.
    GameObject* o = world().find(name);
    EXPECT_NE(o, nullptr) << name;
    return o != nullptr ? o->getComponent<ui::RectTransform>()->screenCentre() : Vec2(-1.0f);
  }
  // A finger pressed on the widget, moved by `drags` (one per frame), held, and lifted.
  void touch(std::string_view name, std::vector<Vec2> drags = {}, double hold = 0.0) {
    // Drags accumulate, each added to the last point and given its own frame. One drag of (radius,
    // 0) with a hold of 1.0 goes down at the centre, moves by the radius a frame later, stays
    // there for a second and lifts. The last step lets the HUD process the release before the test
    // looks.
    Vec2 at = centreOf(name);
    world().input().pointerDown(at);
    match.sim().step();
    for (Vec2 d : drags) {
      at += d;
      world().input().pointerMove(at);
      match.sim().step();
    }
    match.sim().runFor(hold);
    world().input().pointerUp(at);
    match.sim().step();
  }
  void tap(std::string_view name) { touch(name); }
  CharacterMovement& movement() { return *player->gameObject().getComponent<CharacterMovement>(); }
  HeroController& control(Character& hero) { return *hero.characterController; }

  RoomMatch match{{.clients = 2, .mode = 0, .matchTime = 300}};
  Character* player = nullptr;
  Character* playerCopy = nullptr;
  Character* enemy = nullptr;
  Character* enemyCopy = nullptr;
};

TEST_P(HudWidgetsInRoom, ThePlayersHeroMovesTurnsJumpsSwitchesAndHurtsAnEnemyOwnedElsewhere) {
  const Vec3 start = player->transform().position();
  const float radius = world().find("MoveJoystick")->getComponent<ui::Joystick>()->radius();
  // Right with the stick for a second, then left again for as long.
  touch("MoveJoystick", {Vec2(radius, 0.0f)}, 1.0);
  const Vec3 right = player->transform().position();
  EXPECT_GT(right.x - start.x, 2.0f) << "the stick moved the hero";
  touch("MoveJoystick", {Vec2(-radius, 0.0f)}, 1.0);
  // Equal holds in opposite directions cancel out, which also brings the hero back in line with
  // the enemy.
  EXPECT_NEAR(player->transform().position().x, start.x, 0.5f);

  const float yaw = movement().yaw();
  touch("LookArea", {Vec2(120.0f, 0.0f)});
  EXPECT_NEAR(movement().yaw() - yaw, 120.0f * movement().rotationSpeed, 1e-3f) << "the look area turned it";
  // Dragging back by the same amount restores the yaw; the fire step needs this, as the enemy
  // stands straight ahead.
  touch("LookArea", {Vec2(-120.0f, 0.0f)});
  EXPECT_NEAR(movement().yaw(), yaw, 1e-3f);

  const float ground = player->transform().position().y;
  tap("JumpButton");
  float highest = ground;
  // The peak lies somewhere inside the jump, so the height is sampled every frame instead of once
  // at the end.
  for (int i = 0; i < 30; ++i) {
    match.sim().step();
    highest = std::max(highest, player->transform().position().y);
  }
  EXPECT_GT(highest - ground, 1.0f) << "the jump button lifted it off the ground";
  match.sim().runFor(1.5);
  ASSERT_TRUE(movement().grounded());

  tap("Weapon1");
  // The owner's change needs some frames to reach the copy in world 1.
  match.sim().runFor(0.3);
  EXPECT_EQ(control(*player).currentWeapon, 1);
  EXPECT_EQ(control(*playerCopy).currentWeapon, 1) << "the other client shows weapon 1 too";
  tap("Weapon0");
  match.sim().runFor(0.3);
  EXPECT_EQ(control(*player).currentWeapon, 0);
  EXPECT_EQ(control(*playerCopy).currentWeapon, 0);

  // Must hold beforehand, or the check for false after the tap would prove nothing.
  ASSERT_TRUE(control(*player).canUltimate);
  tap("UltimateButton");
  EXPECT_FALSE(control(*player).canUltimate);
  EXPECT_TRUE(Hud::instan(world())->hideUltimateButton->activeSelf()) << "the cover is over the button";

  const float full = enemy->healthController->currentHealth;
  touch("FireButton", {}, 1.5);
  // Gives the last damage time to reach the other client before the two health values are
  // compared.
  match.sim().runFor(1.0);
  const float health = enemy->healthController->currentHealth;
  EXPECT_LT(health, full) << "hurt where he is owned";
  EXPECT_FLOAT_EQ(enemyCopy->healthController->currentHealth, health) << "by the same amount on both clients";
}

// Every hero but Heavy is named "Scout" here, so a third value needs its own name: gtest rejects
// duplicate test names.
INSTANTIATE_TEST_SUITE_P(Heroes, HudWidgetsInRoom, ::testing::Values(HeroId::Heavy, HeroId::Scout),
                         [](const auto& info) { return std::string(info.param == HeroId::Heavy ? "Heavy" : "Scout"); });

// A parameterized suite runs all its tests for all its values, so the scope test gets its own
// class to run for the Sniper alone.
class SniperScopeInRoom : public HudWidgetsInRoom {};

// The scope button narrows the first-person camera to 12 degrees, and a second press restores it.
TEST_P(SniperScopeInRoom, TheScopeButtonNarrowsTheFirstPersonCameraAndRestoresIt) {
  const Camera& cam = *arena(world()).camFPS->getComponent<Camera>();
  // Read before the first tap, as the value the second tap must bring back.
  const float normal = cam.fieldOfView();
  ASSERT_TRUE(ui::shown(world(), "SniperScopeBtn"));
  tap("SniperScopeBtn");
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 12.0f);
  EXPECT_TRUE(ui::shown(world(), "Canvas/SniperScope"));
  tap("SniperScopeBtn");
  EXPECT_FLOAT_EQ(cam.fieldOfView(), normal);
  EXPECT_FALSE(ui::shown(world(), "Canvas/SniperScope"));
}

INSTANTIATE_TEST_SUITE_P(Sniper, SniperScopeInRoom, ::testing::Values(HeroId::Sniper),
                         [](const auto&) { return std::string("Sniper"); });

}  // namespace
}  // namespace skirmish::test
