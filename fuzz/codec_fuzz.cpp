// The room protocol's codec on any bytes: what it accepts as a request or an event encodes
// back to exactly those bytes (no two packets decode alike, nothing is lost or invented),
// and whatever it refuses it refuses without reading past the packet.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/realtime/codec.h"

namespace {

using namespace skirmish;

template <class Packet, class Decode, class Encode>
void roundTrip(std::span<const std::uint8_t> bytes, Packet& packet, Decode decode, Encode encode, const char* what) {
  if (!decode(bytes, packet)) return;
  static std::vector<std::uint8_t> again;
  const Status encoded = encode(packet, again);
  fuzz::require(encoded.ok(), what, encoded.ok() ? "" : encoded.error());
  fuzz::require(std::equal(bytes.begin(), bytes.end(), again.begin(), again.end()), what, "encodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  static Request request;
  static Event event;
  roundTrip(
      bytes, request, [](auto b, Request& q) { return decodeRequest(b, q).ok(); },
      [](const Request& q, auto& out) { return encodeRequest(q, out); }, "an accepted request");
  roundTrip(
      bytes, event, [](auto b, Event& e) { return decodeEvent(b, e).ok(); },
      [](const Event& e, auto& out) { return encodeEvent(e, out); }, "an accepted event");
  return 0;
}
