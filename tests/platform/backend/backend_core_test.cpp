/*
 * Calls the backend core directly and checks accounts and sessions, refused requests, currency
 * grants and purchases. Signing in with an empty ticket returns a session ticket, which later
 * requests carry, and a call gives either a reply or a BackendError with a code and message. Time
 * comes from a clock that the tests move by hand. Ticket expiry, server days and waiting times all
 * follow it, so a test that jumps far ahead must sign in again before it goes on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/platform/backend/backend_fixture.h"
#include "tests/platform/backend/refusal_cases.h"

namespace skirmish::test {
namespace {

using Code = BackendErrorCode;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- accounts

class AccountsTest : public CoreFixture {};

TEST_F(AccountsTest, SignInFindsAnAccountOnlyOnceCreated) {
  // The last field asks for the account to be created. With false, an unknown id must be refused
  // rather than signed up.
  auto missing = core->call("", SignInWithDeviceIdRequest{kProject, "device-a", false});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, Code::AccountNotFound);
  EXPECT_EQ(missing.error().message, "User not found");

  const SignInReply created = signUp("device-a");
  EXPECT_TRUE(created.newlyCreated);
  auto again = core->call("", SignInWithDeviceIdRequest{kProject, "device-a", false});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->accountId, created.accountId);
  EXPECT_FALSE(again->newlyCreated);
  // Each sign-in issues a new ticket, even for the same account.
  EXPECT_NE(again->sessionTicket, created.sessionTicket);
}

// Two cores (as two servers have) sign up one new id at once: one account, both signed in.
TEST_F(AccountsTest, TwoSignUpsOfOneIdAtOnceMakeOneAccountAndBothSignIn) {
  auto other = openCore();
  // One try may miss the race, so it is repeated, with a new id each round because an id that
  // already has an account would not race to create one.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const SignInWithDeviceIdRequest request{kProject, "racing-device-" + std::to_string(round), true};
    // Empty until the thread fills it, and read only after join, so the two threads never touch it
    // at the same time.
    std::optional<BackendResult<SignInReply>> first;
    std::thread racing([&] { first.emplace(core->call("", request)); });
    const auto second = other->call("", request);
    racing.join();
    ASSERT_TRUE(first->ok()) << first->error().report();
    ASSERT_TRUE(second.ok()) << second.error().report();
    EXPECT_EQ(first->value().accountId, second->accountId);
    // Exactly one of the two calls may report that it created the account.
    EXPECT_NE(first->value().newlyCreated, second->newlyCreated);
    // The ticket came from one core and is used on the other, so sessions have to live in the
    // shared store and not in the memory of a core.
    EXPECT_TRUE(other->call(first->value().sessionTicket, GetInventoryRequest{}).ok());
  }
}

TEST_F(AccountsTest, IdentitiesAreSeparatePerKindAndProject) {
  const SignInReply device = signUp("same-id");
  auto custom = core->call("", SignInWithCustomIdRequest{kProject, "same-id", false});
  ASSERT_FALSE(custom.ok());
  EXPECT_EQ(custom.error().message, "User not found");
  auto otherProject = core->call("", SignInWithDeviceIdRequest{"skirmish-old", "same-id", false});
  ASSERT_FALSE(otherProject.ok());
  EXPECT_EQ(otherProject.error().message, "User not found");

  // Even a request to create the account is refused in an unknown project, and with a code of its
  // own.
  auto unknown = core->call("", SignInWithDeviceIdRequest{"no-such-project", "same-id", true});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().code, Code::UnknownProject);
  EXPECT_EQ(device.accountId.size(), 16u);
}

TEST_F(AccountsTest, DisplayNamesAreUniquePerProject) {
  const SignInReply alice = signUp("device-a", "Alice");
  const SignInReply bob = signUp("device-b");
  auto taken = core->call(bob.sessionTicket, UpdateDisplayNameRequest{"Alice"});
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().code, Code::NameNotAvailable);
  EXPECT_EQ(taken.error().message, "Name not available");
  // Setting the name one already has is accepted, so the uniqueness check must leave out the
  // caller's own account.
  EXPECT_TRUE(core->call(alice.sessionTicket, UpdateDisplayNameRequest{"Alice"}).ok());

  // The same name is free in another project.
  const SignInReply old = signUp("device-c", "", "skirmish-old");
  EXPECT_TRUE(core->call(old.sessionTicket, UpdateDisplayNameRequest{"Alice"}).ok());

  auto profile = core->call(bob.sessionTicket, GetPlayerProfileRequest{alice.accountId});
  ASSERT_TRUE(profile.ok());
  EXPECT_EQ(profile->displayName, "Alice");
  // An empty request means the caller's own profile. Bob has no name, since his attempt to take
  // Alice's was refused.
  auto own = core->call(bob.sessionTicket, GetPlayerProfileRequest{});
  ASSERT_TRUE(own.ok());
  EXPECT_FALSE(own->displayName.has_value());
  // An account of another project is answered as if it did not exist.
  auto foreign = core->call(bob.sessionTicket, GetPlayerProfileRequest{old.accountId});
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.error().message, "User not found");
}

TEST_F(AccountsTest, PlayerDataUpdateChangesOnlyTheKeysGiven) {
  const SignInReply s = signUp("device-a");
  auto empty = core->call(s.sessionTicket, GetPlayerDataRequest{});
  ASSERT_TRUE(empty.ok());
  // With nothing stored the reply holds no map at all, which differs from an empty one.
  EXPECT_FALSE(empty->data.has_value());

  ASSERT_TRUE(core->call(s.sessionTicket,
                         UpdatePlayerDataRequest{{{"character_use", "0"}, {"day_last", "0"}, {"helmet_last", ""}}})
                  .ok());
  // The other two keys must survive this update. helmet_last also shows that an empty value is
  // stored as a value and does not delete its key.
  ASSERT_TRUE(core->call(s.sessionTicket, UpdatePlayerDataRequest{{{"character_use", "5"}}}).ok());
  auto all = core->call(s.sessionTicket, GetPlayerDataRequest{});
  ASSERT_TRUE(all.ok() && all->data.has_value());
  const std::map<std::string, std::string> expected{{"character_use", "5"}, {"day_last", "0"}, {"helmet_last", ""}};
  EXPECT_EQ(*all->data, expected);
  // misc_last was never stored: it is left out of the reply and causes no error.
  auto some = core->call(s.sessionTicket, GetPlayerDataRequest{{"day_last", "misc_last"}});
  ASSERT_TRUE(some.ok() && some->data.has_value());
  EXPECT_EQ(*some->data, (std::map<std::string, std::string>{{"day_last", "0"}}));
}

TEST_F(AccountsTest, ConfigurationCatalogueAndTimeComeFromTheStoreAndClock) {
  const SignInReply s = signUp("device-a");
  auto title = core->call(s.sessionTicket, GetTitleDataRequest{});
  ASSERT_TRUE(title.ok());
  EXPECT_EQ(title->data.at("max_coin_per_match"), "200");
  EXPECT_EQ(title->data.count("match_time_tf_4"), 1u);

  auto catalogue = core->call(s.sessionTicket, GetCatalogueRequest{});
  ASSERT_TRUE(catalogue.ok());
  EXPECT_TRUE(std::is_sorted(catalogue->items.begin(), catalogue->items.end(),
                             [](const auto& a, const auto& b) { return a.itemId < b.itemId; }));
  const auto taunt = std::find_if(catalogue->items.begin(), catalogue->items.end(),
                                  [](const auto& i) { return i.itemId == kFreeTauntItem; });
  ASSERT_NE(taunt, catalogue->items.end());
  // A price of zero and no price are different answers: free in diamonds, not for sale in coins.
  EXPECT_EQ(taunt->price(kDiamonds), 0);
  EXPECT_FALSE(taunt->price(kCoins).has_value());

  clock->advance(90min);
  auto time = core->call(s.sessionTicket, GetServerTimeRequest{});
  ASSERT_TRUE(time.ok());
  EXPECT_EQ(time->time, testStart() + 90min);
}

TEST_F(AccountsTest, SessionsAreRandomExpireAndAreNotStoredInTheClear) {
  const SignInReply s = signUp("0f8e5b9c-7a61-4d2e-9b3a-1c2d3e4f5a6b");
  // Counts four bits per character, as in hexadecimal text, so a ticket needs at least 32
  // characters.
  EXPECT_GE(s.sessionTicket.size() * 4, 128u);
  EXPECT_EQ(s.ticketExpires, testStart() + 24h);

  // Neither the ticket nor the device id is anywhere in the store's files.
  if (!testStore.postgres()) {
    // Closes the core before the store's files are read; it is opened again below for the expiry
    // checks.
    core.reset();
    std::string bytes;
    // SQLite may keep recent changes in the -wal file beside the main one, so both are searched.
    // If there is no such file the stream simply yields nothing.
    for (const char* suffix : {"", "-wal"}) {
      std::ifstream in(storeFile().string() + suffix, std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find(s.sessionTicket), std::string::npos);
    EXPECT_EQ(bytes.find("0f8e5b9c-7a61-4d2e-9b3a-1c2d3e4f5a6b"), std::string::npos);
    core = openCore();
  }

  // The ticket works one second before its 24 hours are up and is refused at exactly 24 hours. The
  // use in between must not extend it.
  clock->advance(24h - 1s);
  EXPECT_TRUE(core->call(s.sessionTicket, GetInventoryRequest{}).ok());
  clock->advance(1s);
  auto expired = core->call(s.sessionTicket, GetInventoryRequest{});
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().code, Code::SessionExpired);
}

// ---------------------------------------------------------------- refusals

class RefusalTest : public CoreFixture, public ::testing::WithParamInterface<Refusal<RefusalTest>> {
 public:
  // Leaves Alice with 1000 coins, 100 diamonds and the spy_fedora: the purchase takes her from
  // 1000 to 350 and the second gift puts 650 back. Bob exists so that his name is already taken.
  // Changing these amounts can change the reason for which a case is refused.
  void SetUp() override {
    signUp("device-bob", "Bob");
    alice = signUp("device-alice", "Alice");
    give(alice.accountId, kCoins, 1000);
    give(alice.accountId, kDiamonds, 100);
    ASSERT_TRUE(core->call(alice.sessionTicket, buy("spy_fedora", 650, kCoins)).ok());
    give(alice.accountId, kCoins, 650);
  }
  // Sends the request with Alice's ticket and gives back only the error, empty when the call was
  // accepted. callWith does the same for a ticket chosen by the case.
  template <class Request>
  std::optional<BackendError> call(const Request& r) {
    return errorOf(core->call(alice.sessionTicket, r));
  }
  template <class Request>
  std::optional<BackendError> callWith(const std::string& ticket, const Request& r) {
    return errorOf(core->call(ticket, r));
  }
  void must(const std::optional<BackendError>& e) { ASSERT_FALSE(e.has_value()) << e->report(); }
  void advance(std::chrono::seconds d) { clock->advance(d); }

  SignInReply alice;
};

TEST_P(RefusalTest, IsRefusedAndChangesNothing) {
  const auto& c = GetParam();
  if (c.setup) c.setup(*this);
  // Taken after the setup, so what the setup changed does not count as an effect of the refused
  // call.
  const std::string before = snapshot(alice.accountId);
  const auto error = c.act(*this);
  // Has to stop the test, as the lines below read the error.
  ASSERT_TRUE(error.has_value()) << "the call was accepted";
  EXPECT_EQ(error->code, c.expected) << error->report();
  EXPECT_FALSE(error->message.empty());
  EXPECT_EQ(snapshot(alice.accountId), before);
}

// The case list is a template on the fixture type, because setup and act receive the fixture
// itself as their argument.
INSTANTIATE_TEST_SUITE_P(Backend, RefusalTest, ::testing::ValuesIn(refusalCases<RefusalTest>()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- grants

class GrantsTest : public CoreFixture {
 protected:
  // Runs while the fixture is being constructed, before any SetUp, so what signUp needs must be
  // ready once CoreFixture is constructed.
  SignInReply s = signUp("device-a", "Alice");
};

TEST_F(GrantsTest, MatchTokenIsAppliedOnceWhenTheReplyIsLostAndTheCallRepeated) {
  ASSERT_TRUE(core->call(s.sessionTicket, matchCoins(150, "match-7f3a")).ok());  // reply "lost"
  // The repeated token is answered as a success with the current balance and nothing added, so a
  // client that lost the reply can repeat the call without being paid twice.
  auto retry = core->call(s.sessionTicket, matchCoins(150, "match-7f3a"));
  ASSERT_TRUE(retry.ok()) << retry.error().report();
  EXPECT_EQ(retry->balance, 150);
  EXPECT_EQ(retry->added, 0);

  // The token must still be recognized minutes later; only a new one adds coins: 150 + 120 = 270.
  clock->advance(5min);
  auto late = core->call(s.sessionTicket, matchCoins(150, "match-7f3a"));
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(late->balance, 150);
  auto next = core->call(s.sessionTicket, matchCoins(120, "match-8b21"));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next->balance, 270);
  EXPECT_EQ(next->added, 120);
}

TEST_F(GrantsTest, MatchLimitIsTheLargerOf400And50AndTheSetting) {
  struct Case {
    const char* setting;
    std::int64_t allowed;
  };
  BackendOperator op(core->store(), *clock);
  int token = 0;
  // A setting below 400 does not lower the limit: 200 and 30 both allow 400, while 1000 raises it
  // to 1000.
  for (const Case& c : {Case{"200", 400}, Case{"30", 400}, Case{"1000", 1000}}) {
    SCOPED_TRACE(c.setting);
    ASSERT_TRUE(op.setTitleValue(kProject, "max_coin_per_match", c.setting).ok());
    // Accepted grants are kept 31 s apart throughout the loop, so the amount is what decides each
    // case.
    clock->advance(31s);
    // One coin over the limit. Each call takes a fresh token, since a used one would be answered
    // as a repeat and not judged by its amount.
    EXPECT_EQ(errorOf(core->call(s.sessionTicket, matchCoins(c.allowed + 1, "t" + std::to_string(++token))))->code,
              Code::GrantRefused);
    EXPECT_TRUE(core->call(s.sessionTicket, matchCoins(c.allowed, "t" + std::to_string(++token))).ok());
    clock->advance(31s);
    EXPECT_TRUE(core->call(s.sessionTicket, matchCoins(kMinCoinsPerMatch, "t" + std::to_string(++token))).ok());
  }
}

TEST_F(GrantsTest, DailyRewardOncePerServerDay) {
  auto first = core->call(s.sessionTicket, diamonds(GrantReason::DailyReward, 10));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->balance, 10);
  clock->advance(11h + 59min);  // 23:59 the same day
  EXPECT_EQ(errorOf(core->call(s.sessionTicket, diamonds(GrantReason::DailyReward, 10)))->code, Code::AlreadyClaimed);

  // Twelve hours after the first claim is enough once the date has changed, so the rule goes by
  // calendar day and not by 24 hours elapsed.
  clock->advance(1min);  // midnight: a new server day
  s = core->call("", SignInWithDeviceIdRequest{kProject, "device-a", false}).value();
  EXPECT_EQ(core->call(s.sessionTicket, diamonds(GrantReason::DailyReward, 10))->balance, 20);

  // The same date a year later is another server day.
  clock->set(parseBackendTime("2025-03-11T08:00:00Z").value());
  // A new sign-in is needed here, because tickets last 24 hours and the clock has jumped by
  // months.
  s = core->call("", SignInWithDeviceIdRequest{kProject, "device-a", false}).value();
  EXPECT_EQ(core->call(s.sessionTicket, diamonds(GrantReason::DailyReward, 10))->balance, 30);
  EXPECT_FALSE(core->call(s.sessionTicket, diamonds(GrantReason::DailyReward, 10)).ok());
}

TEST_F(GrantsTest, VideoRewardAtMostOncePer30Seconds) {
  EXPECT_EQ(core->call(s.sessionTicket, diamonds(GrantReason::VideoReward, 5))->balance, 5);
  // Refused at 29 s and accepted at exactly 30 s after the first reward, so the refused attempt in
  // between must not restart the wait.
  clock->advance(29s);
  EXPECT_FALSE(core->call(s.sessionTicket, diamonds(GrantReason::VideoReward, 5)).ok());
  clock->advance(1s);
  EXPECT_EQ(core->call(s.sessionTicket, diamonds(GrantReason::VideoReward, 5))->balance, 10);
}

// ---------------------------------------------------------------- purchases

class PurchaseTest : public CoreFixture {
 protected:
  SignInReply s = signUp("device-a", "Alice");
};

TEST_F(PurchaseTest, ThreeCoinPurchasesInARowLowerTheBalanceThreeTimes) {
  give(s.accountId, kCoins, 2000);
  // The balance goes 2000, 1400, 700, 200, each price being taken from what the purchase before it
  // left.
  const std::vector<std::pair<std::string, std::int64_t>> cart{
      {"soldier_kettle_helmet", 600}, {"soldier_medal_sash", 700}, {"1_dance", 500}};
  std::int64_t expected = 2000;
  for (const auto& [item, price] : cart) {
    auto r = core->call(s.sessionTicket, buy(item, price, kCoins));
    ASSERT_TRUE(r.ok()) << r.error().report();
    expected -= price;
    EXPECT_EQ(r->balance, expected);
    // The reply lists only the item just bought, not the whole inventory.
    ASSERT_EQ(r->items.size(), 1u);
    EXPECT_EQ(r->items[0].itemId, item);
  }
  auto inv = core->call(s.sessionTicket, GetInventoryRequest{});
  ASSERT_TRUE(inv.ok());
  EXPECT_EQ(inv->balances.at("CO"), 200);
  ASSERT_EQ(inv->items.size(), 3u);
  // The item bought last comes first, so the inventory is not in order of purchase.
  EXPECT_EQ(inv->items[0].itemId, "1_dance");
  EXPECT_EQ(inv->items[0].itemClass, "dance");
  EXPECT_EQ(inv->items[0].unitPrice, 500);
}

TEST_F(PurchaseTest, TheFreeTauntCostsNothingAndOnlyInDiamonds) {
  // Offering zero coins does not make the item free in coins: with no coin price, the currency
  // itself is refused.
  EXPECT_EQ(errorOf(core->call(s.sessionTicket, buy("6_dance", 0, kCoins)))->code, Code::CurrencyNotAccepted);
  // Works on an account that was never given diamonds. Being free does not make it repeatable, as
  // the second try shows.
  auto taunt = core->call(s.sessionTicket, buy("6_dance", 0, kDiamonds));
  ASSERT_TRUE(taunt.ok()) << taunt.error().report();
  EXPECT_EQ(taunt->balance, 0);
  EXPECT_EQ(errorOf(core->call(s.sessionTicket, buy("6_dance", 0, kDiamonds)))->code, Code::AlreadyOwned);
}

TEST(BackendResult, AskingTheWrongSideBreaksAnInvariant) {
  // Reading the value of a refusal, or the error of a success, must throw std::logic_error instead
  // of returning something meaningless.
  const BackendResult<int> refused = backendError(Code::AccountNotFound, "User not found");
  EXPECT_THROW((void)refused.value(), std::logic_error);
  // The operator is called by name because an int has no member to reach with the arrow; the throw
  // comes before the dereference.
  EXPECT_THROW((void)*refused.operator->(), std::logic_error);
  EXPECT_THROW((void)BackendResult<int>(7).error(), std::logic_error);
  EXPECT_EQ(refused.error().code, Code::AccountNotFound);
}

}  // namespace
}  // namespace skirmish::test
