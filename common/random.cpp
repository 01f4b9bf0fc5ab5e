/*
 * Produces repeatable random numbers from a seed, and separately UUIDs that no seed influences.
 * Each draw advances state_ through next(), so the number and order of draws decide what follows.
 */
#include "common/random.h"

#include <random>

namespace skirmish {

// PCG32 (XSH RR): small, fast, and the same sequence on every compiler, unlike the
// standard distributions.
Random::Random(std::uint64_t seed) { reseed(seed); }

void Random::reseed(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // The increment must be odd for the generator to reach its full period. The shift drops the
  // seed's top bit, which still counts through the xor below.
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
  // The mask matters when rot is 0: a shift by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t r;
  do {
    // For a span of 3 the limit is 4294967295, so just the single largest draw is thrown away and
    // repeated.
    r = next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(next()) / 4294967295.0f; }

float Random::range(float a, float b) { return a + (b - a) * value(); }

std::string makeUuid() {
  std::random_device rd;
  std::uniform_int_distribution<int> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
  // The version digit 4 goes into byte 6 and the variant bits 10 into the top of byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 15];
  }
  return s;
}

}  // namespace skirmish
