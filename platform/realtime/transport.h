#pragma once
// What a client speaks to: a link to the room service of one region that carries encoded
// requests out and encoded events in. The in-process hub, the offline loopback and the
// network transport implement it; the client (RealtimeClient) never knows which.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace skirmish {

class ClientTransport {
 public:
  using EventHandler = std::function<void(std::span<const std::uint8_t> event)>;

  virtual ~ClientTransport() = default;
  // Opens a link to the service of `region` (a code of kRegionCodes). Fails when the
  // region is unknown or cannot be reached; nothing is open then.
  virtual Status open(std::string_view region) = 0;
  // Closes the link; the service treats it as the player leaving as inactive.
  virtual void close() = 0;
  // False once closed, or when the link broke.
  virtual bool isOpen() const = 0;
  // The region with the lowest round trip.
  virtual std::string bestRegion() const = 0;
  // Sends one encoded request, in order after the ones before. The bytes are copied.
  virtual void send(std::span<const std::uint8_t> request) = 0;
  // Hands each event that has arrived, in arrival order, to `onEvent`; the bytes are
  // valid during that call only. `onEvent` may send.
  virtual void poll(const EventHandler& onEvent) = 0;
};

}  // namespace skirmish
