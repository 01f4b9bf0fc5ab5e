#pragma once
// What the network transport and the room server share of ENet: the library's one-time
// start, the address of a room server, and how the room protocol rides on ENet.
//
// ENet carries no encryption: requests and events cross the network in clear, so nothing
// secret may travel in them.

#include <enet/enet.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/realtime/protocol.h"

namespace skirmish {

// Starts ENet once per process (later calls return the first result); it is shut down at
// exit.
Status initializeEnet();

struct EnetEndpoint {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
};
// "HOST:PORT" (a name or an IPv4 address, a port 1..65535).
Result<EnetEndpoint> parseEndpoint(std::string_view hostPort);
// Resolves the host (a name lookup may block).
Result<ENetAddress> resolveEndpoint(const EnetEndpoint& endpoint);
std::string formatAddress(const ENetAddress& address);

// Channel 0 is reliable and ordered (every request and event but position sync); channel
// 1 carries position sync unreliable and sequenced: a late position is worth nothing (one
// longer than a datagram goes in unreliable fragments: one lost fragment loses it).
inline constexpr std::size_t kEnetChannels = 2;
struct EnetRoute {
  std::uint8_t channel = 0;
  std::uint32_t flags = ENET_PACKET_FLAG_RELIABLE;
};
inline constexpr EnetRoute kEnetRoutes[kEnetChannels] = {{0, ENET_PACKET_FLAG_RELIABLE},
                                                         {1, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT}};
EnetRoute routeRequest(std::span<const std::uint8_t> request);
EnetRoute routeEvent(std::span<const std::uint8_t> event);

// The server sends the events a step produced for one peer as one ENet packet per channel:
// each event as its length (LEB128) and its bytes. ENet's cost is per packet, not per byte.
inline constexpr std::size_t kMaxBundleBytes = WireLimits::kMaxEventBytes + 8;
// Appends `event` to `bundle`; false (and nothing appended) when the bundle would outgrow
// kMaxBundleBytes: send it first.
bool appendToBundle(std::vector<std::uint8_t>& bundle, std::span<const std::uint8_t> event);
// Checks every length against the bytes that arrived, then hands each event to `each`.
// False, and nothing handed out, when the bundle is malformed.
bool forEachInBundle(std::span<const std::uint8_t> bundle,
                     const std::function<void(std::span<const std::uint8_t> event)>& each);

// Asks for socket buffers of `bytes` each way (ENet's 256 KiB drop datagrams when a burst
// from hundreds of peers meets a busy reader). Returns the receive buffer the kernel
// granted, which it caps at net.core.rmem_max; 0 when it cannot be read.
int setSocketBuffers(ENetHost& host, int bytes);

// The connect's 32-bit data: the region's index in kRegionCodes; -1 when `code` is none.
int regionIndex(std::string_view code);

// Why the server ends a link (the disconnect's data).
enum class EnetDisconnectReason : std::uint32_t {
  Closed = 0,
  UnknownRegion = 1,
  ServerStopping = 2,
};

}  // namespace skirmish
