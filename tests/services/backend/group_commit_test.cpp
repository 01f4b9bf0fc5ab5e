#include "services/backend/group_commit.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/backend/json_dispatch.h"
#include "tests/platform/backend/backend_fixture.h"
#include "tests/platform/backend/refusal_cases.h"

namespace skirmish::test {
namespace {

using Code = BackendErrorCode;
using namespace std::chrono_literals;

class GroupCommitTest : public CoreFixture {
 protected:
  void SetUp() override {
    if (testStore.postgres()) GTEST_SKIP() << "the group commit serves SQLite stores only";
  }
  std::unique_ptr<GroupCommit> makeCommitter(std::size_t maxBatch = 256) {
    auto writer = BackendCore::open({storeFile(), false, {}}, clock);
    EXPECT_TRUE(writer.ok()) << writer.error();
    return std::make_unique<GroupCommit>(std::move(writer).value(), maxBatch);
  }
};

// Writes that queue while the store is locked go in one commit; a refusal among them
// takes nothing from the others.
TEST_F(GroupCommitTest, QueuedWritesShareACommitAndARefusalAmongThemTakesNothingFromTheOthers) {
  const SignInReply alice = signUp("device-a", "Alice");
  give(alice.accountId, kCoins, 1000);
  auto writes = makeCommitter();

  struct Call {
    std::string operation;
    Json request;
    std::optional<BackendErrorCode> error;
  };
  std::vector<Call> calls{
      {"PurchaseItem", toJson(buy("1_dance", 500, kCoins)), {}},
      {"PurchaseItem", toJson(buy("1_dance", 500, kCoins)), {}},
      {"PurchaseItem", toJson(buy("spy_top_hat", 1, kCoins)), {}},
      {"AddCurrency", toJson(matchCoins(100, "m1")), {}},
      {"UpdatePlayerData", toJson(UpdatePlayerDataRequest{{{"day_last", "7"}}}), {}},
  };
  auto blocker = BackendStore::open({storeFile(), false, {}});
  ASSERT_TRUE(blocker.ok()) << blocker.error();
  auto lock = std::make_unique<StoreTransaction>(*blocker.value(), StoreTransaction::Kind::Write);
  std::vector<std::thread> threads;
  for (Call& c : calls) {
    threads.emplace_back([&] {
      auto outcome = writes->run(c.operation, alice.sessionTicket, c.request);
      EXPECT_EQ(outcome.accountId, alice.accountId);
      if (!outcome.result.ok()) c.error = outcome.result.error().code;
    });
  }
  std::this_thread::sleep_for(300ms);  // all queue behind the lock
  lock.reset();
  for (auto& t : threads) t.join();

  EXPECT_NE(calls[0].error.has_value(), calls[1].error.has_value());  // one of the two buys
  EXPECT_EQ(calls[0].error.value_or(calls[1].error.value_or(Code::Unavailable)), Code::AlreadyOwned);
  EXPECT_EQ(calls[2].error, Code::PriceMismatch);
  EXPECT_EQ(calls[3].error, std::nullopt);
  EXPECT_EQ(calls[4].error, std::nullopt);
  EXPECT_EQ(writes->operations(), 5u);
  EXPECT_LE(writes->commits(), 2u);  // the first may have been taken alone before the others queued

  writes.reset();
  core = openCore();
  EXPECT_EQ(balance(alice.sessionTicket, kCoins), 1000 - 500 + 100);
  const auto data = core->call(alice.sessionTicket, GetPlayerDataRequest{});
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(data->data->at("day_last"), "7");
}

TEST_F(GroupCommitTest, ManyThreadsSigningUpAtOnceAreAllStoredEachOnce) {
  for (const std::size_t maxBatch : {std::size_t{1}, std::size_t{256}}) {
    SCOPED_TRACE(maxBatch);
    auto writes = makeCommitter(maxBatch);
    constexpr int kThreads = 8;
    constexpr int kEach = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          const auto request = toJson(SignInWithDeviceIdRequest{
              kProject, "dev-" + std::to_string(maxBatch) + "-" + std::to_string(t) + "-" + std::to_string(i), true});
          if (!writes->run("SignInWithDeviceId", "", request).result.ok()) ++failed;
        }
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(writes->operations(), static_cast<std::uint64_t>(kThreads * kEach));
    if (maxBatch == 1) {
      EXPECT_EQ(writes->commits(), writes->operations());
    }
    writes.reset();
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kEach; ++i) {
        const std::string id = "dev-" + std::to_string(maxBatch) + "-" + std::to_string(t) + "-" + std::to_string(i);
        auto found = core->call("", SignInWithDeviceIdRequest{kProject, id, false});
        EXPECT_TRUE(found.ok() && !found->newlyCreated) << id;
      }
    }
  }
}

}  // namespace
}  // namespace skirmish::test
