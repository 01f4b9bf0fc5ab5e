#pragma once
// Little-endian byte writing and bounds-checked reading for the codec. A reader that
// meets a short or oversized field stops, remembers the first problem and yields zeros
// from then on, so decoders read straight through and check once.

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
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v);
  void f64(double v);
  void boolean(bool v) { u8(v ? 1 : 0); }
  // Length (u16) then bytes; the caller has checked the length.
  void str(std::string_view s);

 private:
  std::vector<std::uint8_t>& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  float f32();  // a non-finite value fails the read
  double f64();
  bool boolean();
  // A string of at most maxBytes; the view points into the bytes being read.
  std::string_view str(std::size_t maxBytes, std::string_view field);
  // A list length of at most maxCount, each item taking at least minItemBytes (so a
  // claimed length beyond what arrived fails before anything is reserved).
  std::size_t count(std::size_t maxCount, std::size_t minItemBytes, std::string_view field);

  void fail(std::string problem);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  bool take(std::size_t n);
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace skirmish
