#include <gtest/gtest.h>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "match/hud.h"
#include "match_fixture.h"
#include "platform/ui.h"

namespace skirmish {
namespace {

struct LocalHeroCase {
  const char* name;
  GameMode mode;
  bool ultimateShown;
};

class LocalHeroOnTheHud : public ::testing::TestWithParam<LocalHeroCase> {};

// The offline player's own hero, as the HUD presents it: its pictures for its team, the
// ultimate button outside the impostor mode, and the drag setting as its look speed.
TEST_P(LocalHeroOnTheHud, ShowsItsPicturesAndTakesTheDragSetting) {
  WorldOptions options;
  options.name = "offline";
  auto world = makeOfflineWorld(std::move(options));
  test::prepareMatch(*world, {1}, static_cast<int>(GetParam().mode), 60);
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GetParam().mode)).ok());
  Hud& gui = *Hud::instan(*world);
  gui.rotateSpeed = 0.7f;
  ArenaManager& arena = test::arena(*world);
  ASSERT_TRUE(world->runUntil([&] { return arena.playerCharacter.alive(); }, 10.0));
  const Character& hero = *arena.playerCharacter;
  const auto team = static_cast<std::size_t>(arena.playerTeam);
  EXPECT_EQ(gui.avt->sprite(), hero.heroPic[team]);
  EXPECT_EQ(gui.avtInEndGamePanel->sprite(), hero.heroPic[team]);
  EXPECT_EQ(gui.ultimateButton->activeSelf(), GetParam().ultimateShown);
  EXPECT_EQ(gui.ultimateIcon->transform().parent()->gameObject().activeSelf(), GetParam().ultimateShown);
  if (GetParam().ultimateShown) {
    EXPECT_EQ(gui.ultimateIcon->sprite(), hero.ultimateIcon[team]);
  }
  EXPECT_FLOAT_EQ(hero.gameObject().getComponent<CharacterMovement>()->rotationSpeed, 0.7f);
}

INSTANTIATE_TEST_SUITE_P(Modes, LocalHeroOnTheHud,
                         ::testing::Values(LocalHeroCase{"TeamFight", GameMode::TeamFight, true},
                                           LocalHeroCase{"Impostor", GameMode::Impostor, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player who leaves keeps the scoreboard position the HUD gave his hero, so no later
// hero is placed over him on the board.
TEST(LocalHero, ItsScoreboardPositionOutlivesIt) {
  WorldOptions options;
  options.name = "offline";
  auto world = makeOfflineWorld(std::move(options));
  test::prepareMatch(*world, {1}, 0, 60);
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  ArenaManager& arena = test::arena(*world);
  ASSERT_TRUE(world->runUntil([&] { return arena.playerCharacter.alive(); }, 10.0));
  const int position = arena.playerCharacter->indexInGui;
  ASSERT_GE(position, 0);
  world->destroy(arena.playerCharacter->gameObject());
  world->step();
  const RosterEntry* e = MatchRoster::instance(*world)->entry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->gone());
  EXPECT_EQ(e->indexInGui(), position);
}

}  // namespace
}  // namespace skirmish
