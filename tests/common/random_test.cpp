/*
 * Pins down the contracts of the random source: integer ranges leave out the upper bound while
 * real ones may reach it, equal seeds repeat a sequence, and a shuffle loses no item.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "common/random.h"

namespace skirmish {
namespace {

TEST(Random, IntegerRangeExcludesUpperBound) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(r.range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  // An empty or reversed range gives its first argument back: (5, 5) and (5, 2) both return 5.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(-2, -1), -2);
}

TEST(Random, RealRangeStaysWithinBothEnds) {
  Random r(3);
  for (int i = 0; i < 1000; ++i) {
    const float v = r.range(-1.0f, 1.0f);
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.next();
    EXPECT_EQ(x, b.next());
    // One differing draw among the 100 is enough, so a chance match between the two seeds does not
    // fail the test.
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
}

TEST(Random, ShuffleKeepsEveryItem) {
  Random r(9);
  std::array<int, 10> items{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  r.shuffle(std::span<int>(items));
  std::set<int> s(items.begin(), items.end());
  EXPECT_EQ(s.size(), 10u);
}

}  // namespace
}  // namespace skirmish
