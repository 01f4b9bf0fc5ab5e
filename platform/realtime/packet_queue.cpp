/*
 * Keeps packets back to back in one byte vector, with a record of offset, size and due time for
 * each. Popping only advances head_; the used front is reclaimed when the queue empties or when at
 * least half of a long record list is spent.
 */
#include "platform/realtime/packet_queue.h"

#include <algorithm>

namespace skirmish {

void PacketQueue::push(std::span<const std::uint8_t> bytes, double dueAt) {
  records_.push_back({bytes_.size(), bytes.size(), dueAt});
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> PacketQueue::front() const {
  const Record& r = records_[head_];
  return {bytes_.data() + r.offset, r.size};
}

void PacketQueue::pop() {
  ++head_;
  if (empty()) {
    clear();
  } else if (head_ >= 256 && head_ * 2 >= records_.size()) {
    compact();  // a queue that never drains still reuses its front
  }
}

void PacketQueue::clear() {
  bytes_.clear();
  records_.clear();
  head_ = 0;
}

void PacketQueue::swap(PacketQueue& other) noexcept {
  bytes_.swap(other.bytes_);
  records_.swap(other.records_);
  std::swap(head_, other.head_);
}

// Offsets shrink by the bytes erased: if the front packet began at 900, one at 950 moves to 50.
void PacketQueue::compact() {
  const std::size_t start = records_[head_].offset;
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start));
  records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(head_));
  for (Record& r : records_) r.offset -= start;
  head_ = 0;
}

}  // namespace skirmish
