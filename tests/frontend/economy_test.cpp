/*
 * Exercises the economy calls of the run state: purchase chains, currency grants, match payments
 * and the daily reward. Replies arrive as the world steps, so the tests run the clock before they
 * read a result. Outcomes are checked in the client's copy under state.user, in the backend's
 * store through player(), and in the notices the screens recorded. The tests of an unreliable link
 * build a second world, whose backend can fail, ignore or lose the reply to requests by operation
 * name.
 */
#include <gtest/gtest.h>

#include "tests/frontend/frontend_fixture.h"

namespace skirmish::test {
namespace {

class EconomyTest : public FrontendTest {
 protected:
  // What the backend has stored for the account, whatever the client has loaded.
  std::vector<std::string> owned(World& world) {
    std::vector<std::string> ids;
    for (const auto& item : player(kProject, gm(world).user.userID).inventory) ids.push_back(item.itemId);
    return ids;
  }
  // The client's copy, which lags behind owned() until an inventory refresh arrives.
  std::vector<std::string> loaded(World& world) {
    std::vector<std::string> ids;
    for (const auto& item : gm(world).user.userItems) ids.push_back(item.itemId);
    return ids;
  }

  EconomyNotices notices;
  std::unique_ptr<World> world = signedInWorld(testStart(), notices);
  RunState& state = gm(*world);
};

TEST_F(EconomyTest, ACoinChainLowersTheBalanceAfterEachPurchaseThenRefreshesTheInventoryOnce) {
  give(*world, "CO", 2000);
  state.PurchaseItemToUser({"0_dance", "1_dance", "2_dance"}, {300, 500, 500}, "CO");
  EXPECT_TRUE(state.purchaseRunning());
  std::vector<int> coins;
  for (int i = 0; i < 3; ++i) {
    world->step();  // one reply a frame
    coins.push_back(state.user.coin);
    EXPECT_TRUE(state.user.userItems.empty()) << "no inventory refresh before the chain ends";
  }
  // The coins follow each reply: 2000 - 300 = 1700, then 1200, then 700.
  EXPECT_EQ(coins, (std::vector<int>{1700, 1200, 700}));
  // The fourth step brings the inventory, and with it the end of the chain.
  world->step();
  EXPECT_EQ(loaded(*world), (std::vector<std::string>{"0_dance", "1_dance", "2_dance"}));
  EXPECT_EQ(state.user.coin, 700);
  EXPECT_FALSE(state.purchaseRunning());
  EXPECT_EQ(notices.completions, (std::vector<std::string>{"Success / 0"}));
  EXPECT_EQ(notices.buySuccess, 1);
}

TEST_F(EconomyTest, AChainStoppedByARefusalKeepsWhatItBoughtAndRefreshesTheInventory) {
  give(*world, "CO", 2000);
  // The quoted 999 does not match the price, so the second item is refused; the third is then not
  // bought either, and 2000 - 300 leaves 1700.
  state.PurchaseItemToUser({"0_dance", "1_dance", "2_dance"}, {300, 999, 500}, "CO");  // 1_dance costs 500
  world->runFor(0.5);
  EXPECT_EQ(owned(*world), (std::vector<std::string>{"0_dance"}));
  EXPECT_EQ(loaded(*world), (std::vector<std::string>{"0_dance"}));
  EXPECT_EQ(state.user.coin, 1700);
  EXPECT_TRUE(notices.completions.empty());
  EXPECT_EQ(notices.buySuccess, 0);
  EXPECT_EQ(notices.purchaseFailures, 1);
  EXPECT_FALSE(state.purchaseRunning());

  // The shop may start another chain at once.
  state.PurchaseItemToUser({"2_dance"}, {500}, "CO");
  world->runFor(0.5);
  EXPECT_EQ(owned(*world), (std::vector<std::string>{"0_dance", "2_dance"}));
}

TEST_F(EconomyTest, MalformedChainsAndAChainWhileOneRunsSendNothing) {
  give(*world, "CO", 2000);
  // Lists of different lengths, or empty ones, are turned away at once, so no chain is running
  // after the three calls.
  state.PurchaseItemToUser({"0_dance", "1_dance"}, {300}, "CO");
  state.PurchaseItemToUser({}, {}, "CO");
  state.PurchaseItemToUser({"0_dance"}, {300, 500}, "CO");
  EXPECT_FALSE(state.purchaseRunning());
  world->runFor(0.5);
  EXPECT_TRUE(owned(*world).empty());
  EXPECT_EQ(state.user.coin, 2000);

  state.PurchaseItemToUser({"0_dance", "1_dance"}, {300, 500}, "CO");
  state.PurchaseItemToUser({"2_dance"}, {500}, "CO");  // refused: the first is running
  world->runFor(0.5);
  EXPECT_EQ(owned(*world), (std::vector<std::string>{"0_dance", "1_dance"}));
  // The index has moved past both items of the first chain; the refused call neither reset it nor
  // added to it.
  EXPECT_EQ(state.indexItemBuy, 2);
  EXPECT_EQ(notices.completions, (std::vector<std::string>{"Success / 0"}));
}

TEST_F(EconomyTest, AnItemWithoutACoinPriceIsBoughtWithDiamondsOnly) {
  give(*world, "CO", 2000);
  give(*world, "DM", 40);
  // The same 40 is refused in coins and accepted in diamonds, so the currency decides; the
  // purchase below takes the diamonds from 40 to 0.
  state.PurchaseItemToUser({"4_dance"}, {40}, "CO");
  world->runFor(0.5);
  EXPECT_TRUE(owned(*world).empty());
  EXPECT_EQ(notices.purchaseFailures, 1);
  state.PurchaseItemToUser({"4_dance"}, {40}, "DM");
  world->runFor(0.5);
  EXPECT_EQ(owned(*world), (std::vector<std::string>{"4_dance"}));
  EXPECT_EQ(state.user.diamond, 0);
  EXPECT_EQ(state.user.coin, 2000);
  EXPECT_EQ(notices.completions, (std::vector<std::string>{"Success / 1"}));
}

TEST_F(EconomyTest, TheHeroLastUsedIsWrittenWithTheWornItems) {
  state.user.helmet = "soldier_officer_cap";
  state.SetCharacterLastUse(3);
  EXPECT_EQ(state.user.character_use, 3);
  world->runFor(0.1);
  // The slot with nothing worn is written too, as an empty string, rather than left out.
  const auto data = player(kProject, state.user.userID).playerData;
  EXPECT_EQ(data, (std::map<std::string, std::string>{
                      {"character_use", "3"}, {"helmet_last", "soldier_officer_cap"}, {"misc_last", ""}}));
}

TEST_F(EconomyTest, AnArbitraryGrantSendsNothing) {
  state.AddVirtualCurrency(5, "DM");
  world->runFor(0.5);
  EXPECT_EQ(player(kProject, state.user.userID).balances, (std::map<std::string, std::int64_t>{{"CO", 0}, {"DM", 0}}));
  EXPECT_TRUE(notices.completions.empty());
  EXPECT_EQ(RunState::virtualCurrencyTitle(1, "CO"), "Receive 1 CO");
  EXPECT_EQ(RunState::virtualCurrencyTitle(5, "DM"), "Receive 5 DMs");
}

TEST_F(EconomyTest, MatchCoinsArePaidOncePerMatchAndARateLimitedPaymentIsRetried) {
  state.beginMatch();
  state.AddCoinForMatch(120);
  state.AddCoinForMatch(120);  // the same match: the backend applies its token once
  world->runFor(0.5);
  EXPECT_EQ(state.user.coin, 120);

  // The next match ends within the backend's 30 s between match payments.
  const std::string first = state.matchToken();
  state.beginMatch();
  EXPECT_NE(state.matchToken(), first);
  // This payment is held back, not lost: after 5 s the client still shows 120, and once the 30 s
  // are over a retry makes it 200. The further 60 s would reveal a retry that went on after
  // success.
  state.AddCoinForMatch(80);
  world->runFor(5.0);
  EXPECT_EQ(state.user.coin, 120);
  world->runFor(30.0);
  EXPECT_EQ(state.user.coin, 200);
  world->runFor(60.0);
  EXPECT_EQ(player(kProject, state.user.userID).balances.at("CO"), 200);
}

TEST_F(EconomyTest, AMatchPaymentThatFindsTheBackendUnreachableIsRetriedAFewTimes) {
  EconomyNotices heard;
  // The last argument puts a FlakyBackend under this world, and flakyLink() then reaches it. The
  // heard notices are declared first because the recorders in the world refer to them.
  auto flaky = signedInWorld(testStart(), heard, {}, true);
  RunState& run = gm(*flaky);
  // The link answers with an error before the backend core sees the request, so nothing is applied
  // until the retry, which falls between 1 s and 3 s.
  flakyLink().unavailable = {"AddCurrency"};
  run.AddCoinForMatch(100);
  flaky->runFor(1.0);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 1);
  flakyLink().unavailable.clear();
  flaky->runFor(2.0);
  EXPECT_EQ(run.user.coin, 100);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2);

  // An unreachable backend is given up on after the retries.
  flakyLink().unavailable = {"AddCurrency"};
  run.beginMatch();
  run.AddCoinForMatch(100);
  flaky->runFor(20.0);
  // Two requests from the first match, then one first attempt and its retries.
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2 + 1 + RunState::kMatchPayRetries);
  EXPECT_EQ(run.user.coin, 100);
}

TEST_F(EconomyTest, AMatchPaymentWhoseReplyIsLostIsSentAgainWithItsTokenAndPaidOnce) {
  using Payment = RunState::MatchPayment;
  EconomyNotices heard;
  auto flaky = signedInWorld(testStart(), heard, {}, true);
  RunState& run = gm(*flaky);
  const auto balance = [&] { return player(kProject, run.user.userID).balances.at("CO"); };
  run.beginMatch();
  EXPECT_EQ(run.matchPayment(), Payment::None);
  flakyLink().lostReplies = {"AddCurrency"};
  run.AddCoinForMatch(100);
  // Silence is not taken as a refusal: at 9 s the payment is still pending with one request sent,
  // and by 11 s it has been sent again.
  flaky->runFor(9.0);
  EXPECT_EQ(run.matchPayment(), Payment::Pending);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 1);
  EXPECT_EQ(balance(), 100) << "applied, only the reply was lost";
  flakyLink().lostReplies.clear();
  flaky->runFor(2.0);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2);
  EXPECT_EQ(run.matchPayment(), Payment::Paid);
  EXPECT_EQ(run.user.coin, 100);
  EXPECT_EQ(balance(), 100);

  // Every reply lost: the last retry's silence gives it up, paid once all the same.
  flaky->runFor(40.0);
  // The 40 s just run put this match beyond the 30 s between payments, so the rate limit does not
  // stand in the way of the 50.
  run.beginMatch();
  flakyLink().lostReplies = {"AddCurrency"};
  run.AddCoinForMatch(50);
  flaky->runFor(60.0);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2 + 1 + RunState::kMatchPayRetries);
  // Failed means that the client got no confirmation, not that nothing was paid: the backend holds
  // 100 + 50 = 150.
  EXPECT_EQ(run.matchPayment(), Payment::Failed);
  EXPECT_EQ(balance(), 150);

  // A refusal that no retry can mend ends it at once.
  flaky->runFor(40.0);
  flakyLink().lostReplies.clear();
  run.beginMatch();
  run.AddCoinForMatch(100000);
  flaky->runFor(20.0);
  // Just one request more than before, although 20 s would have left time for a retry.
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2 + 1 + RunState::kMatchPayRetries + 1);
  EXPECT_EQ(run.matchPayment(), Payment::Failed);
  EXPECT_EQ(balance(), 150);
}

TEST_F(EconomyTest, AMatchPaymentStillRetriedWhenTheNextMatchBeginsIsPaid) {
  EconomyNotices heard;
  auto flaky = signedInWorld(testStart(), heard, {}, true);
  RunState& run = gm(*flaky);
  flakyLink().unanswered = {"AddCurrency"};  // lost on the way: nothing applied
  run.beginMatch();
  run.AddCoinForMatch(100);
  flaky->runFor(1.0);
  flakyLink().unanswered.clear();
  // Beginning a match resets the visible payment status but leaves the earlier payment waiting for
  // its retry.
  run.beginMatch();
  EXPECT_EQ(run.matchPayment(), RunState::MatchPayment::None);
  flaky->runFor(RunState::kMatchReplySeconds + 1.0);
  EXPECT_EQ(flakyLink().sent("AddCurrency"), 2);
  EXPECT_EQ(run.user.coin, 100);
  EXPECT_EQ(player(kProject, run.user.userID).balances.at("CO"), 100);
  EXPECT_EQ(run.matchPayment(), RunState::MatchPayment::None) << "the new match has asked for nothing yet";
}

// Inherits the fixture of EconomyTest, not its tests, so world, state and notices are set up the
// same way.
class DailyRewardTest : public EconomyTest {
 protected:
  // Empty when no day was written, since looking up a missing key in the returned copy yields an
  // empty string.
  std::string dayWritten() { return player(kProject, state.user.userID).playerData["day_last"]; }
};

TEST_F(DailyRewardTest, AGrantDroppedByTheGuardWritesNoDayAndTheNextCheckGrantsOnce) {
  world->runFor(1.0);
  state.AddDiamondReward();  // a video, 1 s before the check
  world->runFor(1.0);
  // Only 1 s after the video's grant, so the guard drops this one and the diamonds stay at 5. Were
  // the day written all the same, today's reward would be lost.
  state.checkDailyReward();
  world->runFor(1.0);
  EXPECT_EQ(state.user.diamond, 5);
  EXPECT_EQ(state.user.day_last, 0);
  EXPECT_EQ(dayWritten(), "");

  // With the guard over, the first check adds 10 to the 5 and writes the day; the second pays
  // nothing more.
  world->runFor(5.0);
  state.checkDailyReward();
  world->runFor(1.0);
  state.checkDailyReward();
  world->runFor(1.0);
  EXPECT_EQ(state.user.diamond, 15);
  EXPECT_EQ(state.user.day_last, 70);
  EXPECT_EQ(dayWritten(), "70");
  EXPECT_EQ(notices.completions, (std::vector<std::string>{"Receive 5 diamonds / 1", "Daily reward 10 diamonds / 3"}));
}

TEST_F(DailyRewardTest, ARewardClaimedOnAnotherDeviceTodayWritesTheDay) {
  bool claimed = false;
  // Goes to the backend directly, past the run state, which therefore does not know that today's
  // reward is gone.
  world->system<BackendClient>()->call(AddCurrencyRequest{"DM", 10, GrantReason::DailyReward, {}},
                                       [&](const auto&) { claimed = true; }, {});
  world->runFor(0.1);
  ASSERT_TRUE(claimed);
  // The reward was already granted, so the check records the day but shows no completion.
  state.checkDailyReward();
  world->runFor(1.0);
  EXPECT_EQ(dayWritten(), "70");
  EXPECT_EQ(state.user.day_last, 70);
  EXPECT_TRUE(notices.completions.empty());
}

}  // namespace
}  // namespace skirmish::test
