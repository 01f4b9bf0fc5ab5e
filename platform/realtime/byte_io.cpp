#include "platform/realtime/byte_io.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace skirmish {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }

void ByteWriter::str(std::string_view s) {
  u16(static_cast<std::uint16_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

bool ByteReader::take(std::size_t n) {
  if (!ok()) return false;
  if (remaining() < n) {
    fail("truncated packet");
    return false;
  }
  return true;
}

void ByteReader::fail(std::string problem) {
  if (ok()) error_ = std::move(problem);
  pos_ = bytes_.size();
}

std::uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return bytes_[pos_++];
}

std::uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32() {
  if (!take(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

std::uint64_t ByteReader::u64() {
  if (!take(8)) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 8;
  return v;
}

float ByteReader::f32() {
  const float v = std::bit_cast<float>(u32());
  if (!std::isfinite(v)) {
    fail("a number is not finite");
    return 0.0f;
  }
  return v;
}

double ByteReader::f64() {
  const double v = std::bit_cast<double>(u64());
  if (!std::isfinite(v)) {
    fail("a number is not finite");
    return 0.0;
  }
  return v;
}

bool ByteReader::boolean() {
  const std::uint8_t v = u8();
  if (v > 1) fail("a flag is neither 0 nor 1");
  return v == 1;
}

std::string_view ByteReader::str(std::size_t maxBytes, std::string_view field) {
  const std::size_t n = u16();
  if (!ok()) return {};
  if (n > maxBytes) {
    fail(std::string(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
    return {};
  }
  if (!take(n)) return {};
  std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
  pos_ += n;
  return s;
}

std::size_t ByteReader::count(std::size_t maxCount, std::size_t minItemBytes, std::string_view field) {
  const std::size_t n = u16();
  if (!ok()) return 0;
  if (n > maxCount) {
    fail(std::string(field) + " has more than " + std::to_string(maxCount) + " entries");
    return 0;
  }
  if (n * minItemBytes > remaining()) {
    fail("truncated packet");
    return 0;
  }
  return n;
}

}  // namespace skirmish
