/*
 * Checks what a broken invariant reports, both through SKIRMISH_ASSERT and through taking the
 * value of a failed Result. The first two tests run lambdas inside brokenInvariant, which turns
 * the thrown std::logic_error into text to search. The last one clears the handler instead and
 * expects the process to die.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/invariant.h"
#include "common/result.h"

namespace skirmish {
namespace {

// The text a broken invariant throws under the tests' handler, or empty when none broke.
template <class Body>
std::string brokenInvariant(Body&& body) {
  try {
    body();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return {};
}

TEST(Invariant, TheValueOfAFailedResultNamesTheCallerAndTheFailure) {
  Result<int> missing = Result<int>::failure("no file 'a.json'");
  const std::string report = brokenInvariant([&] { (void)missing.value(); });
  EXPECT_NE(report.find("invariant_test.cpp"), std::string::npos) << report;
  EXPECT_NE(report.find("no file 'a.json'"), std::string::npos) << report;

  const Result<std::string> constMissing = Status::failure("gone");
  EXPECT_NE(brokenInvariant([&] { (void)constMissing->size(); }).find("gone"), std::string::npos);
  EXPECT_NE(brokenInvariant([&] { (void)Result<int>::failure("moved").value(); }).find("moved"), std::string::npos);
  EXPECT_EQ(brokenInvariant([] { (void)Result<int>(3).value(); }), "");
}

TEST(Invariant, AHeldCheckBuildsNoMessage) {
  int built = 0;
  const auto message = [&] {
    ++built;
    return std::string("unused");
  };
  // The condition holds, so message() must stay uncalled and built at 0; the broken check below
  // evaluates it once and brings built to 1.
  SKIRMISH_ASSERT(built == 0, message());
  EXPECT_EQ(built, 0);
  EXPECT_NE(brokenInvariant([&] { SKIRMISH_ASSERT(built > 0, message()); }).find("(built > 0): unused"),
            std::string::npos);
  EXPECT_EQ(built, 1);
}

TEST(InvariantDeathTest, TheDefaultHandlerReportsAndAborts) {
  // The block runs in a child process, so the cleared handler does not carry over to other tests.
  EXPECT_DEATH(
      {
        setInvariantHandler(nullptr);
        SKIRMISH_ASSERT(1 + 1 == 3, "arithmetic");
      },
      "invariant_test.cpp:[0-9]+: invariant broken \\(1 \\+ 1 == 3\\): arithmetic");
}

}  // namespace
}  // namespace skirmish
