#include <gtest/gtest.h>

#include "bots/ai_controller_base.h"

namespace skirmish {
namespace {

struct NamesCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<std::string> taken;
  std::vector<std::size_t> free;
};

class FreeNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(FreeNamesTest, OnlyNamesNobodyBearsAreDrawn) {
  EXPECT_EQ(freeNames(GetParam().names, GetParam().taken), GetParam().free);
}

INSTANTIATE_TEST_SUITE_P(Lists, FreeNamesTest,
                         ::testing::Values(NamesCase{"Empty", {}, {"Ace"}, {}},
                                           NamesCase{"AllTaken", {"Ace", "Bo"}, {"Bo", "Ace"}, {}},
                                           NamesCase{"OneFree", {"Ace", "Bo", "Cy"}, {"Ace", "Cy", "Zed"}, {1}},
                                           NamesCase{"NoneTaken", {"Ace", "Bo"}, {}, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skirmish
