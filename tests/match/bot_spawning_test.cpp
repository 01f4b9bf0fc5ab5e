#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>
#include <map>
#include <set>

#include "apps/skirmish/client_setup.h"
#include "bots/ai_controller_base.h"
#include "heroes/character.h"
#include "match_fixture.h"

namespace skirmish {
namespace {

using test::arena;
using test::RoomMatch;

// Player id -> team, as this client's roster holds it.
std::map<PlayerId, Team> rosterTeams(World& world) {
  std::map<PlayerId, Team> out;
  for (const RosterEntry& e : MatchRoster::instance(world)->characters()) out[e.playerID()] = e.team();
  return out;
}

std::set<PlayerId> ownBotIds(World& world) {
  std::set<PlayerId> out;
  for (const Ref<Component>& c : arena(world).aiMineSpawns) {
    const auto* bot = dynamic_cast<AIControllerBase*>(c.get());
    if (const Character* hero = bot != nullptr ? bot->character.get() : nullptr) out.insert(hero->playerID);
  }
  return out;
}

std::size_t rosterSize(World& world) {
  const MatchRoster* roster = MatchRoster::instance(world);
  return roster != nullptr ? roster->characters().size() : 0;
}

// Three players, A (the master) and B in team 0; C never loads the arena, so its hero never
// appears. A's bots are announced right behind its bot signal: B must not take them for
// the missing player, and both deal the slots from the same two heroes.
TEST(BotSpawning, AMissingPlayersHeroLeavesEveryClientWithTheSameBotIds) {
  RoomMatch room({.clients = 3, .mode = 0, .matchTime = 300});
  ASSERT_TRUE(room.meet());
  room.sim().client(2).setAutomaticallySyncScene(false);
  for (int i = 0; i < 2; ++i) RunState::instan(room.world(i))->user.team = kTeamRed;
  room.start();
  // 20 s for the player who never loads, 10 s for its hero at the master, 10 s at B.
  room.sim().runUntil([&] { return rosterSize(room.world(0)) >= 8 && rosterSize(room.world(1)) >= 8; }, 60.0);
  room.sim().runFor(1.0);

  const PlayerId a = room.actors()[0] - 1;
  const PlayerId b = room.actors()[1] - 1;
  const std::map<PlayerId, Team> expected = {{a, 0}, {b, 0}, {22, 0}, {23, 0}, {25, 1}, {26, 1}, {28, 1}, {29, 1}};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(rosterTeams(room.world(i)), expected) << "client " << i;
  EXPECT_EQ(ownBotIds(room.world(0)), (std::set<PlayerId>{22, 25, 28}));
  EXPECT_EQ(ownBotIds(room.world(1)), (std::set<PlayerId>{23, 26, 29}));
}

// A client whose actor number is not among the room's actors has no room position: its
// hero stands at its team's point 0, it spawns no bots, and it says so once.
TEST(BotSpawning, AClientMissingFromTheRoomsActorsSpawnsAtPointZeroWithoutBotsAndSaysSoOnce) {
  RoomMatch room({.clients = 2, .mode = 0, .matchTime = 300});
  ASSERT_TRUE(room.meet());
  World& stray = room.world(1);
  RunState::instan(stray)->roomActors = {room.actors()[0]};
  auto lines = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
  stray.log().sinks().push_back(lines);
  stray.log().set_level(spdlog::level::warn);
  room.start();
  ASSERT_TRUE(room.sim().runUntil(
      [&] { return ArenaManager::instan(stray) != nullptr && arena(stray).playerCharacter.alive(); }, 30.0));
  ArenaManager& manager = arena(stray);
  const Vec3 at = manager.playerCharacter->transform().position();
  const auto& points = manager.tranformTeams[static_cast<std::size_t>(manager.playerTeam)]->transform();
  const auto across = [&](int point) {
    const Vec3 d = at - points.child(point).position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  };
  EXPECT_LE(across(0), 1.5f);
  EXPECT_GT(across(1), 1.5f);  // where room position 1 would stand

  // The master's signal, then this client's 10 s wait for a hero it cannot count.
  ASSERT_TRUE(room.sim().runUntil([&] { return arena(room.world(0)).spawnBoted; }, 30.0));
  room.sim().runFor(12.0);
  EXPECT_TRUE(manager.aiMineSpawns.empty());
  EXPECT_FALSE(ownBotIds(room.world(0)).empty());
  int said = 0;
  for (const std::string& line : lines->last_formatted()) {
    said += line.find("missing from the room's actors") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(said, 1);
}

// A bot whose player id the roster already holds is refused: its hero and its controller
// go, and neither its slot nor the bots this client runs keep it.
TEST(BotSpawning, ARefusedBotLeavesNoControllerBehind) {
  auto world = makeOfflineWorld(WorldOptions{.name = "offline"});
  test::prepareMatch(*world, {1}, 0, 60).user.team = kTeamRed;
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  auto squatter = world->system<RealtimeClient>()->instantiate("Characters/General/Soldier", Vec3(0.0f, 50.0f, 0.0f),
                                                               kIdentityRotation);
  ASSERT_TRUE(squatter);
  squatter.value()->getComponent<Character>()->SetInfor(kTeamBlue, "Squatter", 21);  // team 0's first bot id
  world->runFor(3.0);
  ArenaManager& manager = arena(*world);
  EXPECT_FALSE(manager.aIInteams[0].aIControllerBases[0]) << "slot 0 of team 0 is empty";
  EXPECT_TRUE(manager.aIInteams[0].aIControllerBases[1]);
  EXPECT_EQ(manager.aiMineSpawns.size(), 8u);
  EXPECT_EQ(ownBotIds(*world), (std::set<PlayerId>{22, 23, 24, 25, 26, 27, 28, 29}));
  int controllers = 0;
  for (GameObject* o : world->roots()) controllers += o->getComponent<AIControllerBase>() != nullptr ? 1 : 0;
  EXPECT_EQ(controllers, 8) << "the refused bot's controller is gone";
  EXPECT_EQ(rosterSize(*world), 10u);
}

// An arena whose hero list or bot spawn points fall short spawns what it can and no more,
// offline where every bot is this client's.
struct ShortArenaCase {
  const char* name;
  bool noHeroes;     // the hero list is empty
  bool noBlueSpawn;  // team 1 has no bot spawn points
  std::map<PlayerId, Team> roster;
};

class ShortArena : public ::testing::TestWithParam<ShortArenaCase> {};

TEST_P(ShortArena, SpawnsOnlyWhatItHasTemplatesAndPointsFor) {
  auto world = makeOfflineWorld(WorldOptions{.name = "offline"});
  test::prepareMatch(*world, {1}, 0, 60).user.team = kTeamRed;
  ASSERT_TRUE(world->loadSceneNow(arenaSceneIndex(GameMode::TeamFight)).ok());
  ArenaManager& manager = arena(*world);
  // Fresh vectors of the short size, so a read past the end is a read past the block.
  if (GetParam().noHeroes) std::vector<TemplateRef>().swap(manager.heroes);
  if (GetParam().noBlueSpawn) std::vector<Ref<GameObject>>{manager.trasformAITeams[0]}.swap(manager.trasformAITeams);
  world->runFor(3.0);
  EXPECT_EQ(rosterTeams(*world), GetParam().roster);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortArena,
    ::testing::Values(ShortArenaCase{"NoHeroTemplates", true, false, {}},
                      ShortArenaCase{
                          "NoBlueBotSpawnPoints", false, true, {{0, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skirmish
