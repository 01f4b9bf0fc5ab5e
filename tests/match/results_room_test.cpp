#include <gtest/gtest.h>

#include "apps/skirmish/sim_backend.h"
#include "match/coin_end_game.h"
#include "match_fixture.h"
#include "platform/backend.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish {
namespace {

std::int64_t storedCoins(Simulation& sim, World& world) {
  std::int64_t balance = -1;
  world.system<BackendClient>()->call(GetInventoryRequest{},
                                      [&](const GetInventoryReply& r) { balance = r.balances.at("CO"); }, {});
  sim.runUntil([&] { return balance >= 0; }, 2.0);
  return balance;
}

// The master takes its coins and leaves while the results show; the other client is left
// alone in the room, gets the go-home button and goes without collecting: it is paid
// once, exactly what its own board priced, and the store holds that for its account.
TEST(ResultsInRoom, APlayerWhoGoesHomeWithoutCollectingIsPaidOnceWhatItsBoardShows) {
  test::TempDir dir;
  test::RoomMatch match({.clients = 2, .mode = 0, .matchTime = 5, .storeFile = dir.path() / "backend.sqlite"});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(signInByDeviceId(match.world(i)).ok());
  ASSERT_TRUE(match.meet());
  match.start();
  World& master = match.world(0);
  World& other = match.world(1);
  ASSERT_TRUE(match.sim().runUntil([&] { return ui::shown(master, "CoinPanel"); }, 90.0));
  const PlayerId me = test::arena(other).playerCharacter->playerID;
  EXPECT_TRUE(ui::press(master, "CollectCoin"));
  ASSERT_TRUE(match.sim().runUntil([&] { return ui::shown(other, "GoHomeButton"); }, 5.0));

  // Leaving the room took its hero; its record stays, and so does what it earned.
  EXPECT_FALSE(test::arena(other).playerCharacter.alive());
  const CoinEndGame& otherCoins = *CoinEndGame::instan(other);
  const int earned = static_cast<int>(matchCoins(*MatchRoster::instance(other)->record(me), 200));
  EXPECT_TRUE(ui::press(other, "GoHomeButton"));
  EXPECT_TRUE(otherCoins.paid());
  const int priced = static_cast<int>(otherCoins.coinRecevie);
  EXPECT_EQ(priced, earned);

  RunState& run = *RunState::instan(other);
  ASSERT_TRUE(match.sim().runUntil([&] { return run.matchPayment() != RunState::MatchPayment::Pending; }, 15.0));
  EXPECT_EQ(run.matchPayment(), RunState::MatchPayment::Paid);
  EXPECT_EQ(run.user.coin, priced);
  EXPECT_EQ(storedCoins(match.sim(), other), priced);
  EXPECT_EQ(RunState::instan(master)->matchPayment(), RunState::MatchPayment::Paid);
}

}  // namespace
}  // namespace skirmish
