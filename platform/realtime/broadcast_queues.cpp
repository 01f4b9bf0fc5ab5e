/*
 * Keeps packet bytes once in a shared buffer and threads each receiver's queue through one log of
 * entries. store() adds a packet, push() counts a reader on it, and pop() takes that count down
 * but frees nothing. reclaim() then drops the read front of both logs and the bytes before the
 * oldest packet kept. A packet not pushed yet has no readers, so reclaim() must wait until it is
 * queued.
 */
#include "platform/realtime/broadcast_queues.h"

#include <cmath>
#include <limits>

namespace skirmish {

BroadcastQueues::PacketId BroadcastQueues::store(std::span<const std::uint8_t> bytes) {
  packets_.items.push_back({bytes_.size(), static_cast<std::uint32_t>(bytes.size()), 0});
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return packets_.nextId() - 1;
}

void BroadcastQueues::push(Queue& queue, PacketId packet, double dueAt) {
  const std::uint32_t id = entries_.nextId();
  entries_.items.push_back({packet, 0, dueAt});
  packets_[packet].readers += 1;
  ++unread_;
  if (queue.size == 0) {
    queue.first = id;
  } else {
    entries_[queue.last].next = id;
  }
  queue.last = id;
  ++queue.size;
}

std::span<const std::uint8_t> BroadcastQueues::front(const Queue& queue) const {
  const Packet& p = packets_[entry(queue.first).packet];
  return {bytes_.data() + p.offset, p.size};
}

void BroadcastQueues::pop(Queue& queue) {
  Entry& e = entries_[queue.first];
  e.dueAt = std::numeric_limits<double>::quiet_NaN();
  packets_[e.packet].readers -= 1;
  --unread_;
  // After the last entry this is 0, which may be a live id; size alone says the queue is empty.
  queue.first = e.next;
  --queue.size;
}

void BroadcastQueues::clear(Queue& queue) {
  while (!empty(queue)) pop(queue);
}

template <class T, class Done>
std::size_t BroadcastQueues::dropFront(Log<T>& log, Done done) {
  while (log.head < log.items.size() && done(log.items[log.head])) ++log.head;
  // Short of a full clear, at least 1024 items making up half the log must go: 1024 of 2048 are
  // erased, 1024 of 3000 wait.
  const std::size_t dropped = log.head;
  if (dropped == log.items.size()) {
    log.items.clear();
  } else if (dropped >= 1024 && dropped * 2 >= log.items.size()) {
    // A receiver that lags (a link with latency) holds the rest: reuse the front.
    log.items.erase(log.items.begin(), log.items.begin() + static_cast<std::ptrdiff_t>(dropped));
  } else {
    return 0;
  }
  log.firstId += static_cast<std::uint32_t>(dropped);
  log.head = 0;
  return dropped;
}

void BroadcastQueues::reclaim() {
  if (unread_ == 0) {
    // Taken before the clear, since nextId() counts the items; ids go on from there.
    entries_.firstId = entries_.nextId();
    entries_.items.clear();
    entries_.head = 0;
    packets_.firstId = packets_.nextId();
    packets_.items.clear();
    packets_.head = 0;
    bytes_.clear();
    return;
  }
  (void)dropFront(entries_, [](const Entry& e) { return std::isnan(e.dueAt); });
  if (dropFront(packets_, [](const Packet& p) { return p.readers == 0; }) == 0) return;
  if (packets_.items.empty()) {
    bytes_.clear();
    return;
  }
  const std::size_t start = packets_.items.front().offset;
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start));
  for (Packet& p : packets_.items) p.offset -= start;
}

}  // namespace skirmish
