#pragma once
// Little-endian byte writing and bounds-checked reading for the codec. A reader that
// meets a short or oversized field stops, remembers the first problem and yields zeros
// from then on, so decoders read straight through and check once.
//
// The field readers and writers are inline: a relayed message is a few dozen of them, and
// a call each cost more than the work.

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) { put(v); }
  void u32(std::uint32_t v) { put(v); }
  void u64(std::uint64_t v) { put(v); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  void boolean(bool v) { u8(v ? 1 : 0); }
  // Length (u16) then bytes; the caller has checked the length.
  void str(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }

 private:
  template <class T>
  void put(T v) {
    std::uint8_t b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    out_.insert(out_.end(), b, b + sizeof(T));
  }

  std::vector<std::uint8_t>& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t u8() { return take(1) ? bytes_[pos_++] : 0; }
  std::uint16_t u16() { return get<std::uint16_t>(); }
  std::uint32_t u32() { return get<std::uint32_t>(); }
  std::uint64_t u64() { return get<std::uint64_t>(); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  // A non-finite value fails the read.
  float f32() { return finite(std::bit_cast<float>(u32())); }
  double f64() { return finite(std::bit_cast<double>(u64())); }
  bool boolean() {
    const std::uint8_t v = u8();
    if (v > 1) fail("a flag is neither 0 nor 1");
    return v == 1;
  }
  // A string of at most maxBytes; the view points into the bytes being read.
  std::string_view str(std::size_t maxBytes, std::string_view field) {
    const std::size_t n = u16();
    if (!ok()) return {};
    if (n > maxBytes) {
      tooLong(field, maxBytes);
      return {};
    }
    if (!take(n)) return {};
    const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // A list length of at most maxCount, each item taking at least minItemBytes (so a
  // claimed length beyond what arrived fails before anything is reserved).
  std::size_t count(std::size_t maxCount, std::size_t minItemBytes, std::string_view field) {
    const std::size_t n = u16();
    if (!ok()) return 0;
    if (n > maxCount) {
      tooMany(field, maxCount);
      return 0;
    }
    if (n * minItemBytes > remaining()) {
      fail("truncated packet");
      return 0;
    }
    return n;
  }

  void fail(std::string problem);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  // A failed reader has nothing left, so only a read that fits the bytes passes.
  bool take(std::size_t n) {
    if (remaining() >= n && ok()) return true;
    fail("truncated packet");
    return false;
  }
  template <class T>
  T get() {
    if (!take(sizeof(T))) return 0;
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(bytes_[pos_ + i]) << (8 * i));
    pos_ += sizeof(T);
    return v;
  }
  template <class T>
  T finite(T v) {
    if (std::isfinite(v)) return v;
    fail("a number is not finite");
    return T{0};
  }
  void tooLong(std::string_view field, std::size_t maxBytes);
  void tooMany(std::string_view field, std::size_t maxCount);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace skirmish
