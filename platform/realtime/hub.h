#pragma once
// The in-process hub: many clients (worlds) of one process on the room services of every
// region, deterministic. Each client gets a HubTransport; every packet crosses its link
// as the encoded bytes a network would carry, delayed by the link's one-way latency, and
// is handled when the hub's clock reaches it. Tests and `skirmish sim` step the hub and
// the worlds in lockstep (see Simulation).
//
// Order: a link's packets keep their order; packets of different links are handled in
// order of arrival time, ties broken by send order. A drop filter can lose chosen
// messages on their way to chosen receivers (a lost start or end message).
//
// Cost: links are stored side by side and found by index; an event the service sends to a
// whole room is kept once and read by each receiver, so a delivery costs the same with one
// room or a thousand, and nothing is allocated per message once the buffers have grown.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "platform/realtime/broadcast_queues.h"
#include "platform/realtime/room_service.h"
#include "platform/realtime/transport.h"

namespace skirmish {

struct HubOptions {
  RoomServiceLimits limits;
  double latencySeconds = 0.0;  // one-way, for links that set none
  std::string bestRegion = "eu";
  std::shared_ptr<spdlog::logger> log;  // null: spdlog's default logger
};

// A relayed named message on its way to one receiver.
struct DropQuery {
  ActorNumber sender = kNoActor;
  ActorNumber receiver = kNoActor;
  std::string_view message;
  int viewId = kNoView;
};
// True drops the message for that receiver.
using DropFilter = std::function<bool(const DropQuery&)>;

using LinkId = std::uint32_t;

class Hub final : private EventSink {
 public:
  explicit Hub(HubOptions options = {});
  ~Hub() override;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // A transport for one client. The hub must outlive it.
  std::unique_ptr<ClientTransport> makeTransport();
  // The link of the transport made last (links count from 0 in making order).
  LinkId lastLink() const;
  void setLatency(LinkId link, double oneWaySeconds);
  // Breaks a link as a lost connection would: the service sees it close, the client
  // finds its transport no longer open.
  void breakLink(LinkId link);

  void setDropFilter(DropFilter filter) { dropFilter_ = std::move(filter); }
  std::uint64_t droppedCount() const { return dropped_; }

  // Moves the clock and handles every packet due by then. Cost: the packets handled.
  void advance(double seconds);
  double now() const { return now_; }

  // The room service of a region, made on first use.
  RoomService& service(std::string_view region);
  std::uint64_t deliveredCount() const { return delivered_; }

 private:
  class Transport;
  struct Link;
  struct Due {
    double at;
    std::uint64_t seq;
    LinkId link;
    bool operator>(const Due& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };

  Status openLink(LinkId link, std::string_view region);
  void closeLink(LinkId link);
  void sendUp(LinkId link, std::span<const std::uint8_t> bytes);
  bool nextDue(Due& out);
  void pollDown(LinkId link, const ClientTransport::EventHandler& onEvent);
  void clearDown(Link& link);
  void deliver(ConnectionId to, std::span<const std::uint8_t> event) override;
  void broadcast(std::span<const ConnectionId> to, std::span<const std::uint8_t> event) override;
  void learnActor(Link& link, EventType type, std::span<const std::uint8_t> event);
  bool dropped(const Link& link);

  HubOptions options_;
  double now_ = 0.0;
  double handlingAt_ = 0.0;
  std::uint64_t seq_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t delivered_ = 0;
  std::vector<Link> links_;  // by link id (the connection id - 1)
  BroadcastQueues up_;       // the links' requests on their way
  BroadcastQueues down_;     // and their events
  std::map<std::string, std::unique_ptr<RoomService>, std::less<>> services_;
  // Packets due in send order go to a FIFO (the common case: equal latencies); only
  // those that overtake an earlier one need the heap.
  std::vector<Due> dueInOrder_;
  std::size_t dueHead_ = 0;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> dueOutOfOrder_;
  DropFilter dropFilter_;
  Event peek_;
};

}  // namespace skirmish
