#pragma once
// The per-world seeded random source. Match code draws only from its world's generator,
// so two worlds of the same seed and input run the same match.

#include <cstdint>
#include <span>
#include <string>

namespace skirmish {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1);

  void reseed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  // An integer between a and b excludes b: range(0, 3) gives 0, 1 or 2. b <= a gives a.
  int range(int a, int b);
  // A real between a and b may take either end.
  float range(float a, float b);
  // A real in [0, 1].
  float value();
  std::uint32_t next();

  // Fisher-Yates with this generator; the only shuffle match code should use.
  template <class T>
  void shuffle(std::span<T> items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const std::size_t j = static_cast<std::size_t>(range(0, static_cast<int>(i)));
      std::swap(items[i - 1], items[j]);
    }
  }

 private:
  std::uint64_t seed_;
  std::uint64_t state_;
  std::uint64_t inc_;
};

// A version-4 UUID from the operating system's generator, never from a seeded one: for
// identities that others must not guess.
std::string makeUuid();

}  // namespace skirmish
