/*
 * Plays quick battles through runQuick against a throwaway data folder and checks the JSON report,
 * the account it used and the coins left in the profile's store. SKIRMISH_DATA points at the
 * temporary folder for the length of a test, so runQuick and the helpers that open backend.sqlite
 * meet in the same place. The battle test has to shorten the match in the store before its first
 * run, then reads the balance back from the store once both runs are over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/skirmish/quick_command.h"
#include "platform/backend/backend_operator.h"
#include "platform/prefs.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

class QuickCommand : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SKIRMISH_DATA", dir.path().c_str(), 1); }
  void TearDown() override { unsetenv("SKIRMISH_DATA"); }

  // Fails the test with the command's own error text if the status is not 0. Empty output comes
  // back as a null value, because parsing an empty string would throw.
  nlohmann::json quick(const QuickOptions& o, int& status) {
    std::ostringstream out;
    std::ostringstream err;
    status = runQuick(o, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return out.str().empty() ? nlohmann::json{} : nlohmann::json::parse(out.str());
  }
  // The profile's store, with a short match so that a test plays two.
  void shortMatches(const std::string& profile) {
    ManualBackendClock clock(testStart());
    auto core = BackendCore::open({userDataFolder(profile) / "backend.sqlite", true, seedFolder()},
                                  std::make_shared<ManualBackendClock>(testStart()));
    ASSERT_TRUE(core.ok()) << core.error();
    ASSERT_TRUE(BackendOperator(core.value()->store(), clock).setTitleValue(kProject, "match_time_tf", "20").ok());
  }
  std::int64_t storedCoins(const std::string& profile, const std::string& name) {
    ManualBackendClock clock(testStart());
    auto core = BackendCore::open({userDataFolder(profile) / "backend.sqlite", false, seedFolder()},
                                  std::make_shared<ManualBackendClock>(testStart()));
    EXPECT_TRUE(core.ok());
    BackendOperator desk(core.value()->store(), clock);
    auto id = desk.findPlayer(kProject, name);
    EXPECT_TRUE(id.ok()) << name;
    auto p = desk.player(kProject, id.value());
    // A player that cannot be read gives -1, which no balance in the report should equal.
    return p.ok() ? p.value().balances.at("CO") : -1;
  }

  TempDir dir;
};

TEST_F(QuickCommand, TwoBattlesOnOneProfileSignInOnceAndTheirBalancesFollowOn) {
  shortMatches("p");
  int status = 0;
  const auto first = quick({.name = "Ana", .profile = "p", .json = true}, status);
  const auto second = quick({.profile = "p", .seed = 2, .json = true}, status);
  ASSERT_FALSE(first.is_null());
  ASSERT_FALSE(second.is_null());
  EXPECT_EQ(first["player"], "Ana");
  EXPECT_EQ(second["player"], "Ana");  // signed in directly: no name entry, the same account
  EXPECT_EQ(first["board"].size(), 10u);
  // Compares the whole set of balances, so a change to any currency between the two runs would
  // show.
  EXPECT_EQ(second["balances"]["before"], first["balances"]["after"]);
  for (const auto& run : {first, second}) {
    EXPECT_TRUE(run["paid"].get<bool>());
    EXPECT_GT(run["coins_paid"].get<int>(), 0);
    EXPECT_EQ(run["balances"]["after"]["CO"].get<int>(),
              run["balances"]["before"]["CO"].get<int>() + run["coins_paid"].get<int>());
  }
  // The report could agree with itself and still not be saved, so the stored balance is read as
  // well.
  EXPECT_EQ(storedCoins("p", "Ana"), second["balances"]["after"]["CO"].get<int>());
}

TEST_F(QuickCommand, RefusesModesAndHeroesItCannotPlay) {
  struct Case {
    QuickOptions options;
    const char* says;
  };
  for (const Case& c : {Case{{.mode = 4}, "not playable yet"}, Case{{.mode = 7}, "--mode must be 0..4"},
                        Case{{.hero = 9}, "--hero must be 0..8"}, Case{{.profile = "a/b"}, "--profile"}}) {
    std::ostringstream out;
    std::ostringstream err;
    // A refusal is status 2 with the reason on the error stream and nothing on the output, so a
    // reader of the JSON never gets half a report.
    EXPECT_EQ(runQuick(c.options, out, err), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
  }
}

}  // namespace
}  // namespace skirmish::test
