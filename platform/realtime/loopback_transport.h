#pragma once
// The transport of offline mode: a private room service in the client's own process.
// Requests are handled at once; their events wait until the next poll. Nothing leaves
// the process, and the rules are the same ones every online room follows.

#include <functional>
#include <memory>

#include "platform/realtime/packet_queue.h"
#include "platform/realtime/room_service.h"
#include "platform/realtime/transport.h"

namespace skirmish {

class LoopbackTransport final : public ClientTransport, private EventSink {
 public:
  // `clock` gives the service's time in seconds (the world's unscaled time).
  explicit LoopbackTransport(std::function<double()> clock, std::shared_ptr<spdlog::logger> log = nullptr);
  ~LoopbackTransport() override;

  Status open(std::string_view region) override;
  void close() override;
  bool isOpen() const override { return open_; }
  std::string bestRegion() const override { return "offline"; }
  void send(std::span<const std::uint8_t> request) override;
  void poll(const EventHandler& onEvent) override;

 private:
  void deliver(ConnectionId to, std::span<const std::uint8_t> event) override;

  std::function<double()> clock_;
  RoomService service_;
  PacketQueue inbox_;
  PacketQueue delivering_;
  bool open_ = false;
};

}  // namespace skirmish
