#include <gtest/gtest.h>

#include "apps/skirmish/client_setup.h"
#include "heroes/character.h"
#include "match_fixture.h"

namespace skirmish {
namespace {

std::string arenaName(GameMode mode) {
  constexpr const char* kNames[] = {"TeamFight", "CaptureTheFlag", "RobotWaves", "Payload", "Impostor"};
  return kNames[static_cast<int>(mode)];
}

class ArenaHeroes : public ::testing::TestWithParam<GameMode> {};

// Stored profiles and the shop index heroes by id, and the arena picks the player's hero
// by the same number: template i of every arena's list must be hero i.
TEST_P(ArenaHeroes, TemplateIOfTheListIsHeroI) {
  auto world = makeOfflineWorld(WorldOptions{.name = "offline"});
  test::prepareMatch(*world, {1}, static_cast<int>(GetParam()), 60);
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GetParam())).ok());
  const std::vector<TemplateRef>& heroes = test::arena(*world).heroes;
  ASSERT_EQ(heroes.size(), static_cast<std::size_t>(kHeroCount));
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    GameObject* made = world->instantiate(heroes[i], Vec3(0.0f, 500.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    const Character* hero = made != nullptr ? made->getComponent<Character>() : nullptr;
    ASSERT_NE(hero, nullptr) << heroes[i].name();
    EXPECT_EQ(hero->heroID, i) << heroes[i].name();
  }
}

INSTANTIATE_TEST_SUITE_P(Arenas, ArenaHeroes,
                         ::testing::Values(GameMode::TeamFight, GameMode::CaptureTheFlag, GameMode::RobotWaves,
                                           GameMode::Payload, GameMode::Impostor),
                         [](const auto& info) { return arenaName(info.param); });

}  // namespace
}  // namespace skirmish
