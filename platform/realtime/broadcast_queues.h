#pragma once
// Receivers' queues of packets, each packet stored once however many receivers it has.
// Packets and queue entries live in two logs in arrival order, a queue chaining its own
// entries through them, so reading the queues of a room one after another walks memory
// forward. What every receiver has read is given back oldest first: traffic that keeps
// flowing stops allocating once the logs have grown.

#include <cstdint>
#include <span>
#include <vector>

namespace skirmish {

// Ids are 32 bits and wrap: only their distance from the oldest item held matters, and far
// fewer than 2^32 items are ever held at once. Small ids keep a queue entry at 16 bytes.
class BroadcastQueues {
 public:
  using PacketId = std::uint32_t;
  // One receiver's queue, kept by its owner; clearing it gives its share back.
  struct Queue {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t size = 0;
  };

  PacketId store(std::span<const std::uint8_t> bytes);
  void push(Queue& queue, PacketId packet, double dueAt);
  static bool empty(const Queue& queue) { return queue.size == 0; }
  // The oldest packet of a queue that is not empty. The bytes stay valid until `reclaim`
  // or the next `store`.
  double frontDue(const Queue& queue) const { return entry(queue.first).dueAt; }
  std::span<const std::uint8_t> front(const Queue& queue) const;
  void pop(Queue& queue);
  void clear(Queue& queue);
  // Gives back what every receiver has read: at once when nothing is left unread, else the
  // oldest read ones. Cost: what is given back.
  void reclaim();
  std::size_t packetsHeld() const { return packets_.items.size() - packets_.head; }

 private:
  struct Packet {
    std::size_t offset;
    std::uint32_t size;
    std::uint32_t readers;
  };
  // A read entry's due time is NaN (due times are never NaN).
  struct Entry {
    PacketId packet;
    std::uint32_t next;
    double dueAt;
  };
  // Items by id in arrival order; those before `head` were given back.
  template <class T>
  struct Log {
    std::vector<T> items;
    std::size_t head = 0;
    std::uint32_t firstId = 0;  // the id of items[0]
    std::uint32_t nextId() const { return firstId + static_cast<std::uint32_t>(items.size()); }
    T& operator[](std::uint32_t id) { return items[static_cast<std::uint32_t>(id - firstId)]; }
    const T& operator[](std::uint32_t id) const { return items[static_cast<std::uint32_t>(id - firstId)]; }
  };
  template <class T, class Done>
  static std::size_t dropFront(Log<T>& log, Done done);

  const Entry& entry(std::uint32_t id) const { return entries_[id]; }

  std::vector<std::uint8_t> bytes_;
  Log<Packet> packets_;
  Log<Entry> entries_;
  std::size_t unread_ = 0;  // entries not read yet, in all queues
};

}  // namespace skirmish
