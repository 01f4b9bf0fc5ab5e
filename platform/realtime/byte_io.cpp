/*
 * Records a read failure: the first message is kept, and moving the position to the end leaves
 * later reads nothing to take.
 */
#include "platform/realtime/byte_io.h"

namespace skirmish {

void ByteReader::fail(std::string problem) {
  if (ok()) error_ = std::move(problem);
  pos_ = bytes_.size();
}

void ByteReader::tooLong(std::string_view field, std::size_t maxBytes) {
  fail(std::string(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
}

void ByteReader::tooMany(std::string_view field, std::size_t maxCount) {
  fail(std::string(field) + " has more than " + std::to_string(maxCount) + " entries");
}

}  // namespace skirmish
