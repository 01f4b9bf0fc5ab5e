#include <gtest/gtest.h>

#include <map>

#include "bots/ai_controller.h"
#include "bots/field_of_view.h"
#include "heroes/ai_run_around.h"
#include "heroes/character.h"
#include "heroes/classes/demoman_controller.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "platform/navigation.h"
#include "platform/realtime.h"
#include "tests/heroes/hero_stage.h"
#include "tests/match/match_fixture.h"

namespace skirmish {
namespace {

using test::arena;

// The offline quick battle: this client owns every bot.
struct OfflineMatch {
  explicit OfflineMatch(int matchTime, std::uint64_t seed = 3) {
    WorldOptions options;
    options.name = "client0";
    options.seed = seed;
    world = makeOfflineWorld(std::move(options));
    test::prepareMatch(*world, {1}, 0, matchTime);
    EXPECT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)));
  }
  std::vector<AIControllerBase*> bots() const {
    std::vector<AIControllerBase*> out;
    for (const Ref<Component>& c : arena(*world).aiMineSpawns) {
      if (auto* bot = dynamic_cast<AIControllerBase*>(c.get()); bot != nullptr && bot->character) out.push_back(bot);
    }
    return out;
  }
  bool botsIn() const { return bots().size() == 9; }

  std::unique_ptr<World> world;
};

int botWeaponOf(const Character& hero) {
  const HeroController* c = hero.characterController.get();
  if (c->FPSVisuals.size() < 2) return 0;
  return hero.is(HeroId::Heavy) || hero.is(HeroId::Scout) ? 0 : 1;
}

float reachStop(const AIControllerBase& bot) { return bot.character->distanceActtack * 0.85f; }

// One match watched frame by frame: the wander before the battle, the stopping distance
// of the battle, each respawn back at the post with the bot's weapon and that distance, reloads like a
// player's, and kills on both sides.
TEST(BotMatch, BotsWanderThenFightDieAndComeBackAtTheirPost) {
  OfflineMatch match(90);
  ASSERT_TRUE(match.world->runUntil([&] { return match.botsIn(); }, 60.0));
  match.world->runFor(3.0);
  int wanderers = 0;
  for (const AIControllerBase* bot : match.bots()) {
    const float stop = bot->agent->stoppingDistance();
    if (stop == 2.0f) {
      ++wanderers;
    } else {
      EXPECT_FLOAT_EQ(stop, reachStop(*bot)) << bot->character->characterName;
    }
  }
  EXPECT_GT(wanderers, 0);
  ASSERT_TRUE(match.world->runUntil([&] { return arena(*match.world).startedGame; }, 40.0));
  match.world->runFor(0.1);
  for (const AIControllerBase* bot : match.bots()) {
    EXPECT_FLOAT_EQ(bot->agent->stoppingDistance(), reachStop(*bot)) << bot->character->characterName;
  }

  std::map<const AIControllerBase*, bool> wasDead;
  int respawns = 0;
  int reloaders = 0;
  std::map<const AIControllerBase*, bool> reloaded;
  match.world->runUntil(
      [&] {
        for (const AIControllerBase* bot : match.bots()) {
          const Character& hero = *bot->character;
          if (hero.characterController->reloading()) reloaded[bot] = true;
          if (wasDead[bot] && !hero.death && !arena(*match.world).endGame) {
            ++respawns;
            EXPECT_LT(glm::distance(bot->transform().position(), bot->defaultPos), 0.5f) << hero.characterName;
            EXPECT_EQ(hero.characterController->currentWeapon, botWeaponOf(hero)) << hero.characterName;
            EXPECT_FLOAT_EQ(bot->agent->stoppingDistance(), reachStop(*bot)) << hero.characterName;
          }
          wasDead[bot] = hero.death;
        }
        return arena(*match.world).endGame;
      },
      200.0);
  for (const auto& [bot, yes] : reloaded) reloaders += yes ? 1 : 0;
  EXPECT_GT(respawns, 0);
  EXPECT_GT(reloaders, 0) << "bots empty their clips and reload as players do";
  std::array<int, 2> kills{0, 0};
  for (const RosterEntry& e : MatchRoster::instance(*match.world)->characters()) {
    kills[static_cast<std::size_t>(e.team())] += MatchRoster::instance(*match.world)->record(e.playerID())->kill;
  }
  EXPECT_GT(kills[0], 0);
  EXPECT_GT(kills[1], 0);
}

// A chased hero that goes away (its client left) is no target: the bot walks on.
TEST(BotMatch, AChasedEnemyThatGoesAwayEndsTheChase) {
  OfflineMatch match(120);
  AIControllerBase* chaser = nullptr;
  ASSERT_TRUE(match.world->runUntil(
      [&] {
        for (AIControllerBase* bot : match.bots()) {
          if (bot->isAttack && bot->FieldOfView->target() != nullptr) chaser = bot;
        }
        return chaser != nullptr;
      },
      120.0));
  HealthController* chased = chaser->FieldOfView->target();
  match.world->destroy(chased->gameObject());
  match.world->runFor(1.0);
  EXPECT_FALSE(chaser->isAttack && chaser->FieldOfView->enemies.empty());
  for (const Ref<HealthController>& e : chaser->FieldOfView->enemies) EXPECT_TRUE(e.alive());
}

// Engineers only: when the match ends while one stands at its unfinished sentry, it
// leaves the build at once.
TEST(BotMatch, TheMatchEndingDuringABuildEndsIt) {
  OfflineMatch match(300);
  std::vector<TemplateRef>& heroes = arena(*match.world).heroes;
  const auto engineer =
      std::find_if(heroes.begin(), heroes.end(), [](const TemplateRef& t) { return t.name() == "Engineer"; });
  ASSERT_NE(engineer, heroes.end());
  heroes = {*engineer};
  auto building = [&] {
    for (const AIControllerBase* bot : match.bots()) {
      if (bot->engineerBuilding) return true;
    }
    return false;
  };
  ASSERT_TRUE(match.world->runUntil(building, 120.0));
  arena(*match.world).BeginEndGame();
  match.world->runFor(0.2);
  EXPECT_FALSE(building());
}

// On a client that does not own them, bots are shown only where their controllers are.
TEST(BotMatch, CopiesMoveOnlyThroughTheControllersPosition) {
  test::RoomMatch room({.clients = 2, .mode = 0, .matchTime = 20});
  ASSERT_TRUE(room.meet());
  room.start();
  ASSERT_TRUE(room.sim().runUntil([&] { return room.allInArena() && arena(room.world(1)).startedGame; }, 90.0));
  room.sim().runFor(5.0);
  int copies = 0;
  for (const RosterEntry& e : MatchRoster::instance(room.world(1))->characters()) {
    const Character* hero = e.character();
    if (hero == nullptr || !hero->isBot || hero->isMine()) continue;
    ++copies;
    const Transform* parent = hero->transform().parent();
    ASSERT_NE(parent, nullptr);
    const auto* bot = parent->gameObject().getComponent<AIControllerBase>();
    ASSERT_NE(bot, nullptr);
    EXPECT_FALSE(bot->agent->enabled());
    EXPECT_FALSE(hero->view->observeTransform()) << "the controller carries the position";
    EXPECT_LT(glm::length(hero->transform().localPosition()), 1e-4f) << hero->characterName;
    EXPECT_FALSE(hero->gameObject().getComponent<AIRunAround>()->enabled());
  }
  EXPECT_GT(copies, 0);
}

// A bot's hero under a controller of its own, standing at `feet`.
struct JumpStage : test::HeroStage {
  explicit JumpStage(Vec3 feet) : HeroStage("Soldier", feet) {
    GameObject& carrier = world->createObject("Controller");
    carrier.transform().setPosition(feet);
    hero->characterMover->setEnabled(false);
    hero->capsuleCollider->setEnabled(true);
    hero->transform().setParent(&carrier.transform(), false);
    hero->transform().setLocalPosition(Vec3(0.0f));
    strafing = hero->gameObject().getComponent<AIRunAround>();
    strafing->setEnabled(true);
    world->step();
  }
  AIRunAround* strafing = nullptr;
};

TEST(BotJump, AJumpRisesAboutFourUnitsAndLands) {
  JumpStage stage(Vec3(0.0f));
  ASSERT_TRUE(stage.strafing->Jump());
  float highest = 0.0f;
  stage.world->runUntil(
      [&] {
        highest = std::max(highest, stage.hero->transform().localPosition().y);
        return !stage.strafing->isJumping;
      },
      3.5);
  EXPECT_FALSE(stage.strafing->isJumping);
  EXPECT_NEAR(highest, 3.8f, 0.4f);
  EXPECT_FLOAT_EQ(stage.hero->transform().localPosition().y, 0.0f);
}

// Over a void the landing check never finds ground: the jump ends after about 3 s, the
// hero back at its controller.
TEST(BotJump, AJumpOverAVoidEndsAfterThreeSeconds) {
  JumpStage stage(Vec3(80.0f, 0.0f, 80.0f));
  ASSERT_TRUE(stage.strafing->Jump());
  stage.world->runFor(2.5);
  EXPECT_TRUE(stage.strafing->isJumping);
  stage.world->runFor(0.7);
  EXPECT_FALSE(stage.strafing->isJumping);
  EXPECT_FLOAT_EQ(stage.hero->transform().localPosition().y, 0.0f);
}

// A bot's grenade leaves on the arc that lands it on the aim point; out of reach it goes
// as far as it can, at 45°.
TEST(BotLob, TheThrowLandsWhereTheBotAims) {
  constexpr float kSpeed = 12.0f;
  constexpr float kGravity = 9.81f;
  for (const auto& [across, rise] : {std::pair{6.0f, 0.0f}, {10.0f, -1.0f}, {8.0f, 1.5f}}) {
    const Vec3 d = launchDirection(Vec3(1.0f, 0.0f, 0.0f), across, rise, kSpeed, kGravity);
    const float t = across / (kSpeed * d.x);
    EXPECT_NEAR(kSpeed * d.y * t - 0.5f * kGravity * t * t, rise, 0.05f) << across << ", " << rise;
    EXPECT_LT(d.y, d.x * (1.0f + 1e-4f) + 0.5f) << "the low arc";
  }
  const Vec3 far = launchDirection(Vec3(0.0f, 0.0f, 1.0f), 40.0f, 0.0f, kSpeed, kGravity);
  EXPECT_NEAR(far.y, far.z, 1e-4f);
}

}  // namespace
}  // namespace skirmish
