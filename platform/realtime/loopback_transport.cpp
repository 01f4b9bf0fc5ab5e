#include "platform/realtime/loopback_transport.h"

namespace skirmish {
namespace {
constexpr ConnectionId kLocal = 1;

RoomServiceLimits offlineLimits() {
  RoomServiceLimits limits;
  // One player alone: a rate limit would only get in the way of the bots it runs, and of
  // quick battles played one after another.
  limits.messagesPerSecond = 1.0e12;
  limits.messageBurst = 1.0e12;
  limits.bytesPerSecond = 1.0e12;
  limits.byteBurst = 1.0e12;
  limits.roomsPerSecond = 1.0e12;
  limits.roomBurst = 1.0e12;
  return limits;
}
}  // namespace

LoopbackTransport::LoopbackTransport(std::function<double()> clock, std::shared_ptr<spdlog::logger> log)
    : clock_(std::move(clock)), service_("offline", *this, offlineLimits(), std::move(log)) {}

LoopbackTransport::~LoopbackTransport() { close(); }

Status LoopbackTransport::open(std::string_view region) {
  (void)region;
  if (open_) return Status::success();
  open_ = true;
  service_.open(kLocal, clock_());
  return Status::success();
}

void LoopbackTransport::close() {
  if (!open_) return;
  open_ = false;
  service_.close(kLocal, clock_());
  inbox_.clear();
}

void LoopbackTransport::send(std::span<const std::uint8_t> request) {
  if (open_) service_.receive(kLocal, request, clock_());
}

void LoopbackTransport::poll(const EventHandler& onEvent) {
  // Handlers may send, and what they cause lands in the inbox: read from a swapped copy.
  delivering_.swap(inbox_);
  while (!delivering_.empty()) {
    onEvent(delivering_.front());
    delivering_.pop();
  }
}

void LoopbackTransport::deliver(ConnectionId to, std::span<const std::uint8_t> event) {
  (void)to;
  inbox_.push(event, 0.0);
}

}  // namespace skirmish
