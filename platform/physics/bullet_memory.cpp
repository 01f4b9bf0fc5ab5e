#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace skirmish::detail {

namespace {
constexpr std::size_t kHeader = 16;  // keeps the block's alignment as malloc gives it
constexpr std::size_t kClasses = 9;  // 16 B .. 4 KiB
constexpr std::size_t kLarge = kClasses;
// Free blocks kept per size, at most: a burst of frees past it goes back to the C heap.
constexpr std::size_t kKeptPerClass = 4096;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  std::array<std::size_t, kClasses> kept{};
};

Pools& pools() {
  static Pools* p = new Pools;  // never destroyed: Bullet may free blocks during exit
  return *p;
}

std::size_t classOf(std::size_t size) {
  std::size_t c = 0;
  for (std::size_t capacity = 16; capacity < size; capacity <<= 1) {
    if (++c == kClasses) return kLarge;
  }
  return c;
}

std::size_t capacityOf(std::size_t sizeClass) { return std::size_t{16} << sizeClass; }

void* allocate(std::size_t size) {
  const std::size_t c = classOf(size);
  unsigned char* block = nullptr;
  if (c != kLarge) {
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (FreeBlock* f = p.free[c]) {
      p.free[c] = f->next;
      --p.kept[c];
      block = reinterpret_cast<unsigned char*>(f);
    }
  }
  const std::size_t bytes = c == kLarge ? size : capacityOf(c);
  if (block == nullptr) {
    block = static_cast<unsigned char*>(std::malloc(kHeader + bytes));
    if (block == nullptr) return nullptr;
  }
  std::memcpy(block, &c, sizeof c);
  // Bullet's own allocator hands out zeroed memory.
  std::memset(block + kHeader, 0, bytes);
  return block + kHeader;
}

void release(void* memory) {
  if (memory == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
  std::size_t c = 0;
  std::memcpy(&c, block, sizeof c);
  if (c != kLarge) {
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.kept[c] < kKeptPerClass) {
      auto* f = reinterpret_cast<FreeBlock*>(block);
      f->next = p.free[c];
      p.free[c] = f;
      ++p.kept[c];
      return;
    }
  }
  std::free(block);
}
}  // namespace

void useBulletMemory() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(allocate, release); });
}

}  // namespace skirmish::detail
