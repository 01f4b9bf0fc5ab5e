// Packets stored once for several receivers: each receiver reads its own queue in order,
// and what everyone has read is given back without disturbing what a lagging one holds.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/realtime/broadcast_queues.h"

namespace skirmish {
namespace {

// Packet n: its number, then n % 7 bytes of filler, so sizes and contents differ.
std::vector<std::uint8_t> packet(std::uint32_t n) {
  std::vector<std::uint8_t> bytes(4 + n % 7, static_cast<std::uint8_t>(n));
  std::memcpy(bytes.data(), &n, 4);
  return bytes;
}

void expectFront(BroadcastQueues& queues, BroadcastQueues::Queue& q, std::uint32_t n, double due) {
  ASSERT_FALSE(BroadcastQueues::empty(q));
  const auto bytes = queues.front(q);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), packet(n));
  EXPECT_EQ(queues.frontDue(q), due);
  queues.pop(q);
}

TEST(BroadcastQueues, EachReceiverReadsItsOwnPacketsInOrderFromOneCopy) {
  BroadcastQueues queues;
  BroadcastQueues::Queue a, b, c;
  const auto first = queues.store(packet(1));
  queues.push(a, first, 0.5);
  queues.push(b, first, 0.7);
  queues.push(c, queues.store(packet(2)), 0.1);
  queues.push(b, queues.store(packet(3)), 0.8);
  EXPECT_EQ(queues.packetsHeld(), 3u);
  expectFront(queues, b, 1, 0.7);
  expectFront(queues, b, 3, 0.8);
  EXPECT_TRUE(BroadcastQueues::empty(b));
  queues.reclaim();  // packet 1 still waits for `a`: nothing is given back
  EXPECT_EQ(queues.packetsHeld(), 3u);
  expectFront(queues, a, 1, 0.5);
  expectFront(queues, c, 2, 0.1);
  queues.reclaim();
  EXPECT_EQ(queues.packetsHeld(), 0u);
}

TEST(BroadcastQueues, ALaggingReceiverKeepsWhatItHasNotReadWhileTheFrontIsGivenBack) {
  BroadcastQueues queues;
  BroadcastQueues::Queue fast, slow;
  std::uint32_t sent = 0;
  std::uint32_t slowRead = 0;
  // Rounds of 1500 packets for both; the fast one reads at once, the slow one a round
  // late, so the logs' fronts are given back while later packets are still held.
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 1500; ++i, ++sent) {
      const auto id = queues.store(packet(sent));
      queues.push(fast, id, sent);
      queues.push(slow, id, sent);
      expectFront(queues, fast, sent, sent);
    }
    while (slowRead + 1500 < sent) {
      expectFront(queues, slow, slowRead, slowRead);
      ++slowRead;
    }
    queues.reclaim();
    EXPECT_EQ(queues.packetsHeld(), 1500u);
  }
  queues.clear(slow);  // gives its share back as reading would
  queues.reclaim();
  EXPECT_EQ(queues.packetsHeld(), 0u);
  queues.push(fast, queues.store(packet(9)), 1.0);
  expectFront(queues, fast, 9, 1.0);
}

}  // namespace
}  // namespace skirmish
