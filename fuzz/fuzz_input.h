#pragma once
// The choices of one fuzz input: numbers, picks and texts read from its bytes in order.
// Past the end every read gives zero or nothing, so any input is a complete run and a
// shorter input is a shorter run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace skirmish::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool done() const { return pos_ >= size_; }
  std::uint8_t byte() { return done() ? 0 : data_[pos_++]; }
  bool flag() { return (byte() & 1) != 0; }
  // 0 .. n - 1 (n from 1 to 256).
  std::size_t below(std::size_t n) { return n <= 1 ? 0 : byte() % n; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() { return (static_cast<std::uint64_t>(u32()) << 32) | u32(); }
  float f32() {
    const std::uint32_t bits = u32();
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // A length byte (at most `max`), then that many bytes.
  std::string_view text(std::size_t max) {
    const std::size_t want = byte() % (max + 1);
    const std::size_t n = want < size_ - pos_ ? want : (done() ? 0 : size_ - pos_);
    std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }
  // One element of a container (std::array, std::vector) that is not empty.
  template <class Choices>
  const auto& pick(const Choices& choices) {
    return choices[below(choices.size())];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A broken oracle: says which and stops the run, so the fuzzer keeps the input.
[[noreturn]] inline void oracleFailed(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "oracle failed: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void require(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) oracleFailed(what, detail);
}

}  // namespace skirmish::fuzz
