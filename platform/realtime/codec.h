#pragma once
// Bytes of the room protocol (protocol.h), shared by the in-process hub and the network
// transport. Little-endian; strings and lists carry their lengths, each checked against
// the bytes that arrived and against WireLimits before anything is read or reserved, so
// malformed or truncated input is refused with a message and never allocates beyond the
// limits. Floats that are not finite are refused too: they would poison positions.
//
// Encoding appends to `out` after clearing it (reuse one buffer: no allocation once it
// has grown). Decoding fills a reused Request/Event whose text fields view `bytes`.

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "platform/realtime/protocol.h"

namespace skirmish {

Status encodeRequest(const Request& request, std::vector<std::uint8_t>& out);
Status decodeRequest(std::span<const std::uint8_t> bytes, Request& out);
Status encodeEvent(const Event& event, std::vector<std::uint8_t>& out);
Status decodeEvent(std::span<const std::uint8_t> bytes, Event& out);

// The type byte of a packet without decoding the rest; false for an empty packet.
bool peekEventType(std::span<const std::uint8_t> bytes, EventType& out);

}  // namespace skirmish
