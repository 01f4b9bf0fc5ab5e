#include "platform/realtime/hub.h"

#include <algorithm>

#include "platform/realtime/codec.h"
#include "platform/realtime/regions.h"

namespace skirmish {

struct Hub::Link {
  LinkId id = 0;
  double latency = 0.0;
  bool open = false;
  bool transportAlive = true;
  RoomService* service = nullptr;
  PacketQueue up;  // empty packet: the client closed the link
  PacketQueue down;
  double lastUpDue = 0.0;
  double lastDownDue = 0.0;
  ActorNumber actor = kNoActor;  // learnt from the events it carries, for the drop filter
};

class Hub::Transport final : public ClientTransport {
 public:
  Transport(Hub& hub, LinkId link) : hub_(hub), link_(link) {}
  ~Transport() override {
    close();
    hub_.links_[link_]->transportAlive = false;
  }
  Status open(std::string_view region) override { return hub_.openLink(link_, region); }
  void close() override { hub_.closeLink(link_); }
  bool isOpen() const override { return hub_.links_[link_]->open; }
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
Hub::~Hub() = default;

std::unique_ptr<ClientTransport> Hub::makeTransport() {
  auto link = std::make_unique<Link>();
  link->id = static_cast<LinkId>(links_.size());
  link->latency = options_.latencySeconds;
  links_.push_back(std::move(link));
  return std::make_unique<Transport>(*this, links_.back()->id);
}

void Hub::setLatency(LinkId link, double oneWaySeconds) { links_.at(link)->latency = std::max(0.0, oneWaySeconds); }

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
  Link& link = *links_[id];
  if (link.open) return Status::failure("the link is open already");
  if (!isRegionCode(region)) {
    std::string problem(region);  // built in steps: g++ 12 misreads "'" + string at -O3
    problem += " is not a region code";
    return Status::failure(std::move(problem));
  }
  link.open = true;
  link.service = &service(region);
  link.up.clear();
  link.down.clear();
  link.actor = kNoActor;
  link.service->open(id + 1, now_);
  return Status::success();
}

void Hub::closeLink(LinkId id) {
  Link& link = *links_[id];
  if (!link.open) return;
  link.open = false;
  link.down.clear();
  // The close travels behind what was sent before it.
  sendUp(id, {});
}

void Hub::breakLink(LinkId id) {
  Link& link = *links_.at(id);
  if (!link.open) return;
  link.open = false;
  link.down.clear();
  link.up.clear();
  link.service->close(id + 1, now_);
  link.service = nullptr;
}

void Hub::sendUp(LinkId id, std::span<const std::uint8_t> bytes) {
  Link& link = *links_[id];
  const double at = std::max(now_ + link.latency, link.lastUpDue);
  link.lastUpDue = at;
  link.up.push(bytes, at);
  const Due due{at, seq_++, id};
  if (dueHead_ == dueInOrder_.size() || dueInOrder_.back().at <= at) {
    dueInOrder_.push_back(due);
  } else {
    dueOutOfOrder_.push(due);
  }
}

bool Hub::nextDue(Due& out) {
  const bool inOrder = dueHead_ < dueInOrder_.size();
  const bool outOfOrder = !dueOutOfOrder_.empty();
  if (!inOrder && !outOfOrder) return false;
  const bool fromHeap = outOfOrder && (!inOrder || dueInOrder_[dueHead_] > dueOutOfOrder_.top());
  const Due& next = fromHeap ? dueOutOfOrder_.top() : dueInOrder_[dueHead_];
  if (next.at > now_) return false;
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
  now_ += std::max(0.0, seconds);
  Due d{};
  while (nextDue(d)) {
    Link& link = *links_[d.link];
    if (link.up.empty() || link.service == nullptr) continue;  // a broken link lost it
    handlingAt_ = d.at;
    const auto packet = link.up.front();
    if (packet.empty()) {
      link.service->close(d.link + 1, d.at);
      link.service = nullptr;
      link.up.clear();
      continue;
    }
    link.service->receive(d.link + 1, packet, d.at);
    link.up.pop();
  }
  handlingAt_ = now_;
  for (auto& [region, service] : services_) service->expire(now_);
}

void Hub::deliver(ConnectionId to, std::span<const std::uint8_t> event) {
  Link& link = *links_[to - 1];
  if (!link.open) return;
  EventType type;
  if (peekEventType(event, type)) {
    if (type == EventType::JoinedRoom && decodeEvent(event, peek_)) link.actor = peek_.actor;
    if (type == EventType::LeftRoom) link.actor = kNoActor;
    if (type == EventType::Rpc && dropFilter_ && dropped(link, event)) return;
  }
  const double at = std::max(handlingAt_ + link.latency, link.lastDownDue);
  link.lastDownDue = at;
  link.down.push(event, at);
  ++delivered_;
}

bool Hub::dropped(const Link& link, std::span<const std::uint8_t> event) {
  if (!decodeEvent(event, peek_)) return false;
  const bool drop = dropFilter_({peek_.actor, link.actor, peek_.name, peek_.viewId});
  if (drop) ++dropped_;
  return drop;
}

void Hub::pollDown(LinkId id, const ClientTransport::EventHandler& onEvent) {
  Link& link = *links_[id];
  // Packets pushed while handling (none: the hub only pushes in advance) would be safe.
  while (link.open && !link.down.empty() && link.down.frontDue() <= now_) {
    onEvent(link.down.front());
    if (!link.open) break;  // the handler closed the link and cleared the queue
    link.down.pop();
  }
}

}  // namespace skirmish
