#include "common/random.h"

namespace skirmish {

// PCG32 (XSH RR): small, fast, and the same sequence on every compiler, unlike the
// standard distributions.
Random::Random(std::uint64_t seed) { reseed(seed); }

void Random::reseed(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  next();
}

std::uint32_t Random::next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(next()) / 4294967295.0f; }

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace skirmish
