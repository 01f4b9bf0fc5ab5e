// The framing of several events in one ENet packet: every length checked against what
// arrived before anything is handed out.

#include <gtest/gtest.h>

#include "platform/realtime/enet_library.h"

namespace skirmish {
namespace {

// Checks appendToBundle and forEachInBundle against each other, and the reader alone against
// spoiled bytes. Events are appended behind one another, each preceded by its length. unpack
// copies out what the reader hands over and reports the reader's verdict through ok, so a test can
// tell an empty result from a refused one.
std::vector<std::vector<std::uint8_t>> unpack(std::span<const std::uint8_t> bundle, bool& ok) {
  std::vector<std::vector<std::uint8_t>> out;
  ok = forEachInBundle(bundle, [&](std::span<const std::uint8_t> e) { out.emplace_back(e.begin(), e.end()); });
  return out;
}

TEST(EnetBundle, EventsOfEverySizeComeOutAsTheyWentIn) {
  // Lengths at the edges of one, two and three length bytes, up to the largest event.
  for (std::size_t size : {std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{16383}, std::size_t{16384},
                           WireLimits::kMaxEventBytes}) {
    SCOPED_TRACE(size);
    // A short event behind the long one shows that the reader steps over exactly the first event's
    // length.
    const std::vector<std::uint8_t> small{7, 8, 9};
    std::vector<std::uint8_t> event(size);
    // Since 31 is odd, the pattern repeats only after 256 bytes, so content shifted by a few bytes
    // would not compare equal.
    for (std::size_t i = 0; i < size; ++i) event[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::uint8_t> bundle;
    ASSERT_TRUE(appendToBundle(bundle, event));
    ASSERT_TRUE(appendToBundle(bundle, small));
    bool ok = false;
    EXPECT_EQ(unpack(bundle, ok), (std::vector<std::vector<std::uint8_t>>{event, small}));
    EXPECT_TRUE(ok);
  }
}

TEST(EnetBundle, AnEventThatWouldOutgrowTheBundleIsLeftForTheNext) {
  const std::vector<std::uint8_t> largest(WireLimits::kMaxEventBytes, 1);
  std::vector<std::uint8_t> bundle;
  ASSERT_TRUE(appendToBundle(bundle, largest));
  // A refused append must leave the bundle as it was, with no half-written length, because it is
  // still to be sent.
  const std::size_t size = bundle.size();
  EXPECT_FALSE(appendToBundle(bundle, largest));
  EXPECT_EQ(bundle.size(), size);
  EXPECT_LE(bundle.size(), kMaxBundleBytes);
}

TEST(EnetBundle, AMalformedBundleHandsOutNothing) {
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(appendToBundle(good, std::vector<std::uint8_t>{1, 2, 3}));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;
  };
  // Each tail follows a valid event. The reader must check the whole bundle before its first
  // callback, or that good event would already have been handed out.
  const std::vector<Case> cases = {
      {"a length beyond the bytes", {5, 1, 2}},
      {"an empty event", {0}},
      {"a length cut short", {0x80}},
      {"a length above the largest event", {0x81, 0x80, 0x04}},
      {"a length of four bytes", {0x80, 0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bundle = good;
    bundle.insert(bundle.end(), c.tail.begin(), c.tail.end());
    bool ok = true;
    EXPECT_TRUE(unpack(bundle, ok).empty());
    EXPECT_FALSE(ok);
  }
}

}  // namespace
}  // namespace skirmish
