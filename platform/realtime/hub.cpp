/*
 * Runs room services and their clients' links in one process, on a clock that moves only in
 * advance. A packet falls due one latency after it was sent, but no earlier than the packet before
 * it in the same direction of its link, so order holds. advance feeds due requests to the region's
 * RoomService; the events sent to the hub as its sink go through broadcast into each link's down
 * queue, which the client's poll empties. A LinkId is an index into links_, and services know the
 * same link as id + 1.
 */
#include "platform/realtime/hub.h"

#include <algorithm>

#include "platform/realtime/codec.h"
#include "platform/realtime/regions.h"

namespace skirmish {

// What a delivery and a poll touch comes first.
struct Hub::Link {
  bool open = false;
  ActorNumber actor = kNoActor;  // learnt from the events it carries, for the drop filter
  double latency = 0.0;
  double lastDownDue = 0.0;
  BroadcastQueues::Queue down;
  std::uint32_t downCleared = 0;  // counts clears, so a poll sees its handler clear the queue
  BroadcastQueues::Queue up;      // empty packet: the client closed the link
  LinkId id = 0;
  RoomService* service = nullptr;
  double lastUpDue = 0.0;
};

// Holds an index and not a pointer, since links_ may move when it grows. The hub must outlive it:
// even the destructor calls back to close the link.
class Hub::Transport final : public ClientTransport {
 public:
  Transport(Hub& hub, LinkId link) : hub_(hub), link_(link) {}
  ~Transport() override { close(); }
  Status open(std::string_view region) override { return hub_.openLink(link_, region); }
  void close() override { hub_.closeLink(link_); }
  bool isOpen() const override { return hub_.links_[link_].open; }
  std::string bestRegion() const override { return hub_.options_.bestRegion; }
  void send(std::span<const std::uint8_t> request) override {
    if (request.empty() || !isOpen()) return;
    hub_.sendUp(link_, request);
  }
  void poll(const EventHandler& onEvent) override { hub_.pollDown(link_, onEvent); }

 private:
  Hub& hub_;
  LinkId link_;
};

Hub::Hub(HubOptions options) : options_(std::move(options)) {}
// Defined here, where Link is a complete type.
Hub::~Hub() = default;

std::unique_ptr<ClientTransport> Hub::makeTransport() {
  Link& link = links_.emplace_back();
  link.id = static_cast<LinkId>(links_.size() - 1);
  link.latency = options_.latencySeconds;
  return std::make_unique<Transport>(*this, link.id);
}

LinkId Hub::lastLink() const { return static_cast<LinkId>(links_.size() - 1); }

// Applies to packets sent from now on; those queued keep their due times. A negative latency
// counts as zero.
void Hub::setLatency(LinkId link, double oneWaySeconds) { links_.at(link).latency = std::max(0.0, oneWaySeconds); }

RoomService& Hub::service(std::string_view region) {
  auto it = services_.find(region);
  if (it == services_.end()) {
    EventSink& sink = *this;
    auto made = std::make_unique<RoomService>(std::string(region), sink, options_.limits, options_.log);
    it = services_.emplace(std::string(region), std::move(made)).first;
  }
  return *it->second;
}

Status Hub::openLink(LinkId id, std::string_view region) {
  Link& link = links_[id];
  if (link.open) return Status::failure("the link is open already");
  if (!isRegionCode(region)) {
    std::string problem(region);  // built in steps: g++ 12 misreads "'" + string at -O3
    problem += " is not a region code";
    return Status::failure(std::move(problem));
  }
  link.open = true;
  link.service = &service(region);
  up_.clear(link.up);
  clearDown(link);
  link.actor = kNoActor;
  link.service->open(id + 1, now_);
  return Status::success();
}

void Hub::closeLink(LinkId id) {
  Link& link = links_[id];
  if (!link.open) return;
  link.open = false;
  clearDown(link);
  // The close travels behind what was sent before it.
  sendUp(id, {});
}

// Unlike closeLink, tells the service at once and loses the requests under way. Their Due entries
// stay behind, and advance skips them.
void Hub::breakLink(LinkId id) {
  Link& link = links_.at(id);
  if (!link.open) return;
  link.open = false;
  clearDown(link);
  up_.clear(link.up);
  link.service->close(id + 1, now_);
  link.service = nullptr;
}

void Hub::sendUp(LinkId id, std::span<const std::uint8_t> bytes) {
  Link& link = links_[id];
  // Keeps order when the latency shrinks: a packet due at 1.2 is followed by one sent at 1.1 with
  // latency 0.05, which is held from 1.15 to 1.2.
  const double at = std::max(now_ + link.latency, link.lastUpDue);
  link.lastUpDue = at;
  up_.push(link.up, up_.store(bytes), at);
  const Due due{at, seq_++, id};
  // Times in the list never fall, so its front is its earliest. With latencies 0.2 and 0.1, two
  // packets sent at 1.0 are due at 1.2 and 1.1; the second goes to the heap.
  if (dueHead_ == dueInOrder_.size() || dueInOrder_.back().at <= at) {
    dueInOrder_.push_back(due);
  } else {
    dueOutOfOrder_.push(due);
  }
}

// Takes the lower front of the list and the heap, if it is due. Used entries at the list's front
// are erased once they number 1024 and make up half of it, so an erase moves no more entries than
// it removes.
bool Hub::nextDue(Due& out) {
  const bool inOrder = dueHead_ < dueInOrder_.size();
  const bool outOfOrder = !dueOutOfOrder_.empty();
  if (!inOrder && !outOfOrder) return false;
  const bool fromHeap = outOfOrder && (!inOrder || dueInOrder_[dueHead_] > dueOutOfOrder_.top());
  const Due& next = fromHeap ? dueOutOfOrder_.top() : dueInOrder_[dueHead_];
  if (next.at > now_) return false;
  // Copied before the pop, because `next` refers into the container.
  out = next;
  if (fromHeap) {
    dueOutOfOrder_.pop();
  } else if (++dueHead_ == dueInOrder_.size()) {
    dueInOrder_.clear();
    dueHead_ = 0;
  } else if (dueHead_ >= 1024 && dueHead_ * 2 >= dueInOrder_.size()) {
    // Under latency the FIFO never drains: reuse its front.
    dueInOrder_.erase(dueInOrder_.begin(), dueInOrder_.begin() + static_cast<std::ptrdiff_t>(dueHead_));
    dueHead_ = 0;
  }
  return true;
}

void Hub::advance(double seconds) {
  down_.reclaim();  // what the clients polled since the last step
  now_ += std::max(0.0, seconds);
  Due d{};
  while (nextDue(d)) {
    Link& link = links_[d.link];
    if (BroadcastQueues::empty(link.up) || link.service == nullptr) continue;  // a broken link lost it
    // Replies are timed from the request's arrival, not from the end of the step: in a step to
    // 1.0, a request due at 0.4 is answered at 0.5 with latency 0.1.
    handlingAt_ = d.at;
    const auto packet = up_.front(link.up);
    if (packet.empty()) {
      link.service->close(d.link + 1, d.at);
      link.service = nullptr;
      up_.clear(link.up);
      continue;
    }
    link.service->receive(d.link + 1, packet, d.at);
    up_.pop(link.up);
  }
  // Events that expire causes are timed from the end of the step.
  handlingAt_ = now_;
  up_.reclaim();
  for (auto& [region, service] : services_) service->expire(now_);
}

void Hub::deliver(ConnectionId to, std::span<const std::uint8_t> event) { broadcast({&to, 1}, event); }

void Hub::broadcast(std::span<const ConnectionId> to, std::span<const std::uint8_t> event) {
  EventType type;
  const bool typed = peekEventType(event, type);
  // Decoded once for all receivers, and only when a filter is set. learnActor reuses peek_ for
  // JoinedRoom alone, so it cannot overwrite an Rpc that `dropped` still has to read.
  const bool filtered = typed && type == EventType::Rpc && dropFilter_ && decodeEvent(event, peek_);
  BroadcastQueues::PacketId packet = 0;
  bool stored = false;
  for (ConnectionId id : to) {
    Link& link = links_[id - 1];
    if (!link.open) continue;
    if (typed) learnActor(link, type, event);
    if (filtered && dropped(link)) continue;
    // Stored when the first link takes it: the receivers share one packet, and an event nobody
    // takes uses no space.
    if (!stored) {
      packet = down_.store(event);
      stored = true;
    }
    const double at = std::max(handlingAt_ + link.latency, link.lastDownDue);
    link.lastDownDue = at;
    down_.push(link.down, packet, at);
    ++delivered_;
  }
}

void Hub::learnActor(Link& link, EventType type, std::span<const std::uint8_t> event) {
  if (type == EventType::JoinedRoom && decodeEvent(event, peek_)) link.actor = peek_.actor;
  if (type == EventType::LeftRoom) link.actor = kNoActor;
}

// Relies on broadcast having just decoded the event into peek_.
bool Hub::dropped(const Link& link) {
  const bool drop = dropFilter_({peek_.actor, link.actor, peek_.name, peek_.viewId});
  if (drop) ++dropped_;
  return drop;
}

void Hub::pollDown(LinkId id, const ClientTransport::EventHandler& onEvent) {
  // Handlers may open links (the vector may move) or close this one: look the link up anew.
  for (;;) {
    Link& link = links_[id];
    if (!link.open || BroadcastQueues::empty(link.down) || down_.frontDue(link.down) > now_) break;
    const std::uint32_t cleared = link.downCleared;
    onEvent(down_.front(link.down));
    Link& after = links_[id];
    // Testing for an empty queue would not do: after a close and a reopen the queue may hold new
    // events, and the pop would lose one.
    if (after.downCleared != cleared) break;  // the handler closed the link and cleared the queue
    down_.pop(after.down);
  }
}

// Clears of a down queue must go through here, or pollDown would miss them.
void Hub::clearDown(Link& link) {
  down_.clear(link.down);
  ++link.downCleared;
}

}  // namespace skirmish
