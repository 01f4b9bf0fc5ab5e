#pragma once
// A first-in first-out queue of packets, each with the time it becomes due. Packets live
// in one byte buffer, so a queue that keeps flowing stops allocating once it has grown.

#include <cstdint>
#include <span>
#include <vector>

namespace skirmish {

class PacketQueue {
 public:
  void push(std::span<const std::uint8_t> bytes, double dueAt);
  bool empty() const { return head_ == records_.size(); }
  std::size_t size() const { return records_.size() - head_; }
  // The oldest packet and its due time; the queue must not be empty. The bytes are valid
  // until the next push or pop.
  double frontDue() const { return records_[head_].dueAt; }
  std::span<const std::uint8_t> front() const;
  void pop();
  void clear();
  void swap(PacketQueue& other) noexcept;

 private:
  struct Record {
    std::size_t offset;
    std::size_t size;
    double dueAt;
  };
  void compact();
  std::vector<std::uint8_t> bytes_;
  std::vector<Record> records_;
  std::size_t head_ = 0;
};

}  // namespace skirmish
