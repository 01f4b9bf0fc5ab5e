/*
 * Starts ENet, turns HOST:PORT text into an ENet address, and packs events into bundles and back.
 * A message's first byte is its type and picks the channel and flags; an empty message takes the
 * reliable route. appendToBundle puts a length of seven bits per byte, low bits first, before each
 * event, and forEachInBundle reads that same form. Only the start-up result is kept between calls;
 * the rest works on its arguments.
 */
#include "platform/realtime/enet_library.h"

#include <sys/socket.h>

#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/realtime/regions.h"

namespace skirmish {

Status initializeEnet() {
  static std::once_flag once;
  static int result = -1;
  std::call_once(once, [] {
    result = enet_initialize();
    // Registered only after a successful start, so exit never shuts down a library that did not
    // start.
    if (result == 0) std::atexit(enet_deinitialize);
  });
  return result == 0 ? Status::success() : Status::failure("the network library could not start");
}

Result<EnetEndpoint> parseEndpoint(std::string_view hostPort) {
  const std::size_t colon = hostPort.rfind(':');
  // The last colon splits the text; one at position 0 would leave an empty host.
  if (colon == std::string_view::npos || colon == 0) {
    return Result<EnetEndpoint>::failure("'" + std::string(hostPort) + "' is not HOST:PORT");
  }
  const std::string_view portText = hostPort.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The end check refuses trailing text such as "5055x"; an empty port, a minus sign or a number
  // too big for unsigned already sets the error.
  if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535) {
    return Result<EnetEndpoint>::failure("'" + std::string(portText) + "' is not a port (1..65535)");
  }
  return EnetEndpoint{std::string(hostPort.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

Result<ENetAddress> resolveEndpoint(const EnetEndpoint& endpoint) {
  if (Status s = initializeEnet(); !s) return s;
  ENetAddress address{};
  address.port = endpoint.port;
  if (enet_address_set_host(&address, endpoint.host.c_str()) != 0) {
    return Result<ENetAddress>::failure("cannot resolve '" + endpoint.host + "'");
  }
  return address;
}

std::string formatAddress(const ENetAddress& address) {
  char ip[64] = {};
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return "?:" + std::to_string(address.port);
  return std::string(ip) + ":" + std::to_string(address.port);
}

EnetRoute routeRequest(std::span<const std::uint8_t> request) {
  const bool sync = !request.empty() && request[0] == static_cast<std::uint8_t>(RequestType::Sync);
  return kEnetRoutes[sync ? 1 : 0];
}

EnetRoute routeEvent(std::span<const std::uint8_t> event) {
  const bool sync = !event.empty() && event[0] == static_cast<std::uint8_t>(EventType::Sync);
  return kEnetRoutes[sync ? 1 : 0];
}

namespace {
// Must agree with the loop in appendToBundle: 127 takes one byte, 128 takes two, 16384 takes
// three.
std::size_t lengthBytes(std::size_t n) { return n < 0x80 ? 1 : n < 0x4000 ? 2 : 3; }

// One event's length and the bytes it spans, or nothing when the bundle ends short.
bool nextInBundle(std::span<const std::uint8_t> bundle, std::size_t& at, std::span<const std::uint8_t>& event) {
  std::size_t length = 0;
  // At most three length bytes are read. 200 arrives as 0xC8 0x01: 0x48 is 72, plus 1 << 7, is
  // 200. A third byte that still has its high bit set ends the loop and is refused.
  for (int shift = 0; shift <= 14; shift += 7) {
    if (at >= bundle.size()) return false;
    const std::uint8_t b = bundle[at++];
    length |= static_cast<std::size_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) {
      // `at` is already past the length and never beyond the end, so the subtraction cannot wrap.
      if (length == 0 || length > WireLimits::kMaxEventBytes || length > bundle.size() - at) return false;
      event = bundle.subspan(at, length);
      at += length;
      return true;
    }
  }
  return false;
}
}  // namespace

bool appendToBundle(std::vector<std::uint8_t>& bundle, std::span<const std::uint8_t> event) {
  // Tested before the first write, so a refusal leaves the bundle as it was. Events must not be
  // empty, because the reader refuses a length of zero.
  if (bundle.size() + lengthBytes(event.size()) + event.size() > kMaxBundleBytes) return false;
  std::size_t n = event.size();
  while (n >= 0x80) {
    bundle.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  bundle.push_back(static_cast<std::uint8_t>(n));
  bundle.insert(bundle.end(), event.begin(), event.end());
  return true;
}

bool forEachInBundle(std::span<const std::uint8_t> bundle,
                     const std::function<void(std::span<const std::uint8_t> event)>& each) {
  std::span<const std::uint8_t> event;
  // A first pass only checks, so a bad last event keeps the first from being handed out. An empty
  // bundle succeeds without a call.
  for (std::size_t at = 0; at < bundle.size();) {
    if (!nextInBundle(bundle, at, event)) return false;
  }
  for (std::size_t at = 0; at < bundle.size();) {
    (void)nextInBundle(bundle, at, event);
    each(event);
  }
  return true;
}

int setSocketBuffers(ENetHost& host, int bytes) {
  (void)enet_socket_set_option(host.socket, ENET_SOCKOPT_RCVBUF, bytes);
  (void)enet_socket_set_option(host.socket, ENET_SOCKOPT_SNDBUF, bytes);
  // ENet reads back only the socket's error: ask the socket itself.
  int granted = 0;
  socklen_t size = sizeof granted;
  if (getsockopt(host.socket, SOL_SOCKET, SO_RCVBUF, &granted, &size) != 0) return 0;
  return granted / 2;  // Linux reports twice what it grants, the rest being its bookkeeping
}

// The position in the list is the result, so both ends of a link need kRegionCodes in the same
// order.
int regionIndex(std::string_view code) {
  for (std::size_t i = 0; i < kRegionCodes.size(); ++i) {
    if (kRegionCodes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace skirmish
