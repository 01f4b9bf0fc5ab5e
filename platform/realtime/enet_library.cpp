#include "platform/realtime/enet_library.h"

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
    if (result == 0) std::atexit(enet_deinitialize);
  });
  return result == 0 ? Status::success() : Status::failure("the network library could not start");
}

Result<EnetEndpoint> parseEndpoint(std::string_view hostPort) {
  const std::size_t colon = hostPort.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return Result<EnetEndpoint>::failure("'" + std::string(hostPort) + "' is not HOST:PORT");
  }
  const std::string_view portText = hostPort.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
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

namespace {
// A sync longer than a datagram goes in unreliable fragments too: one lost fragment loses
// it, as one lost datagram would.
constexpr EnetRoute kSyncRoute{1, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT};
}  // namespace

EnetRoute routeRequest(std::span<const std::uint8_t> request) {
  if (!request.empty() && request[0] == static_cast<std::uint8_t>(RequestType::Sync)) return kSyncRoute;
  return {};
}

EnetRoute routeEvent(std::span<const std::uint8_t> event) {
  if (!event.empty() && event[0] == static_cast<std::uint8_t>(EventType::Sync)) return kSyncRoute;
  return {};
}

int regionIndex(std::string_view code) {
  for (std::size_t i = 0; i < kRegionCodes.size(); ++i) {
    if (kRegionCodes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace skirmish
