#include "services/rooms/room_server.h"

#include <algorithm>

#include "platform/realtime/codec.h"
#include "platform/realtime/regions.h"

namespace skirmish {

Result<std::unique_ptr<RoomServer>> RoomServer::start(const RoomServerSettings& settings,
                                                      std::shared_ptr<spdlog::logger> log) {
  auto address = resolveEndpoint({settings.bind, static_cast<std::uint16_t>(settings.port)});
  if (!address) return address.status();
  ENetHost* host = enet_host_create(&address.value(), static_cast<std::size_t>(settings.peers), kEnetChannels, 0, 0);
  if (host == nullptr) {
    return Result<std::unique_ptr<RoomServer>>::failure("cannot listen on " + settings.bind + ":" +
                                                        std::to_string(settings.port) + " (is the port taken?)");
  }
  host->duplicatePeers = static_cast<std::size_t>(settings.peersPerAddress);
  // ENet then drops a larger request before assembling it (its default would be 32 MiB).
  host->maximumPacketSize = WireLimits::kMaxRequestBytes;
  if (const int granted = setSocketBuffers(*host, settings.socketBufferBytes); granted < settings.socketBufferBytes) {
    log->warn("the kernel granted a socket buffer of {} bytes, not {}: bursts may be dropped (net.core.rmem_max)",
              granted, settings.socketBufferBytes);
  }
  return std::unique_ptr<RoomServer>(new RoomServer(settings, std::move(log), host));
}

RoomServer::RoomServer(const RoomServerSettings& settings, std::shared_ptr<spdlog::logger> log, ENetHost* host)
    : settings_(settings),
      log_(std::move(log)),
      host_(host),
      started_(std::chrono::steady_clock::now()),
      services_(kRegionCodes.size()),
      links_(static_cast<std::size_t>(settings.peers)) {}

RoomServer::~RoomServer() { enet_host_destroy(host_); }

const ENetAddress& RoomServer::address() const { return host_->address; }

double RoomServer::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void RoomServer::step(int timeoutMs) {
  ENetEvent event;
  int wait = timeoutMs;
  if (!pending_.empty()) {
    const auto due =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextSend_ - std::chrono::steady_clock::now());
    wait = std::clamp(static_cast<int>(due.count()), 0, timeoutMs);
  }
  // Each round reads what the socket holds (ENet reads a bounded number of datagrams per
  // call); what that queued is drained without another read. The bound keeps a flood from
  // holding back expiries and sends.
  for (int round = 0; round < kReadRounds && enet_host_service(host_, &event, wait) > 0; ++round) {
    wait = 0;
    do {
      handle(event);
    } while (enet_host_check_events(host_, &event) > 0);
  }
  const double t = now();
  for (auto& service : services_) {
    if (service) service->expire(t);
  }
  // Bundles leave at a cadence: each send is a datagram and a system call per peer, and a
  // step may handle a single datagram.
  if (const auto sentAt = std::chrono::steady_clock::now(); sentAt >= nextSend_) {
    sendBundles();
    nextSend_ = sentAt + kSendInterval;
  }
  enet_host_flush(host_);
}

void RoomServer::handle(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      return connected(*event.peer, event.data);
    case ENET_EVENT_TYPE_RECEIVE:
      received(*event.peer, *event.packet);
      enet_packet_destroy(event.packet);
      return;
    case ENET_EVENT_TYPE_DISCONNECT:
      return disconnected(*event.peer);
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

RoomService* RoomServer::serviceFor(enet_uint32 regionData) {
  if (regionData >= kRegionCodes.size()) return nullptr;
  const std::string code(kRegionCodes[regionData]);
  const auto& served = settings_.regions;
  if (!served.empty() && std::find(served.begin(), served.end(), code) == served.end()) return nullptr;
  auto& service = services_[regionData];
  if (!service) {
    EventSink& sink = *this;
    service = std::make_unique<RoomService>(code, sink, settings_.limits, log_);
    service->setDirectory(directory_);
  }
  return service.get();
}

void RoomServer::setDirectory(RoomDirectory* directory) {
  directory_ = directory;
  for (auto& service : services_) {
    if (service) service->setDirectory(directory);
  }
}

void RoomServer::connected(ENetPeer& peer, enet_uint32 data) {
  const std::string from = formatAddress(peer.address);
  if (stopping_) {
    enet_peer_disconnect(&peer, static_cast<enet_uint32>(EnetDisconnectReason::ServerStopping));
    return;
  }
  RoomService* service = serviceFor(data);
  if (service == nullptr) {
    ++counters_.refusals;
    log_->info("refused a link from {}: region {} is not served here", from, data);
    enet_peer_disconnect(&peer, static_cast<enet_uint32>(EnetDisconnectReason::UnknownRegion));
    return;
  }
  const auto timeout = static_cast<enet_uint32>(settings_.peerTimeoutMs);
  enet_peer_timeout(&peer, 0, timeout, timeout);
  // ENet's throttle shrinks a peer's window of reliable data in flight when its round trip
  // wavers; under load that stalls the ordered stream, the backlog makes every send slower
  // and the server falls behind for good. Rates are bounded per connection instead. ENet
  // passes the setting to the client, whose requests it governs too.
  enet_peer_throttle_configure(&peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  const ConnectionId id = idOf(peer);
  links_[id - 1] = Link{&peer, service, 0, {}, kNoActor};
  service->open(id, now());
  log_->info("[{}] connection {} from {}", service->region(), id, from);
}

void RoomServer::received(ENetPeer& peer, const ENetPacket& packet) {
  Link& link = links_[idOf(peer) - 1];
  if (link.service == nullptr || stopping_) return;
  ++counters_.requestsIn;
  const std::span<const std::uint8_t> bytes(packet.data, packet.dataLength);
  if (!bytes.empty() && (bytes[0] == static_cast<std::uint8_t>(RequestType::CreateRoom) ||
                         bytes[0] == static_cast<std::uint8_t>(RequestType::JoinRoom))) {
    link.entering = bytes[0];
  }
  link.service->receive(idOf(peer), bytes, now());
}

void RoomServer::disconnected(ENetPeer& peer) {
  Link& link = links_[idOf(peer) - 1];
  if (link.service == nullptr) return;
  RoomService& service = *link.service;
  const ConnectionId id = idOf(peer);
  link.peer = nullptr;  // nothing more goes to it while the service closes it
  if (!stopping_) {
    if (!link.room.empty()) {
      log_->info("[{}] actor {} left room '{}': connection {} closed", service.region(), link.actor, link.room, id);
    } else {
      log_->info("[{}] connection {} closed", service.region(), id);
    }
    service.close(id, now());
  }
  link = Link{};
}

void RoomServer::deliver(ConnectionId to, std::span<const std::uint8_t> event) {
  Link& link = links_[to - 1];
  if (link.peer == nullptr) return;
  note(link, event);
  const std::uint8_t channel = routeEvent(event).channel;
  if (!appendToBundle(link.bundles[channel], event)) {
    sendBundle(link, channel);
    (void)appendToBundle(link.bundles[channel], event);
  }
  if (!link.pending) {
    link.pending = true;
    pending_.push_back(to);
  }
  ++counters_.eventsOut;
}

void RoomServer::sendBundles() {
  for (ConnectionId id : pending_) {
    Link& link = links_[id - 1];
    link.pending = false;
    for (std::uint8_t channel = 0; channel < kEnetChannels; ++channel) sendBundle(link, channel);
  }
  pending_.clear();
}

void RoomServer::sendBundle(Link& link, std::uint8_t channel) {
  std::vector<std::uint8_t>& bundle = link.bundles[channel];
  if (bundle.empty()) return;
  ENetPacket* packet = enet_packet_create(bundle.data(), bundle.size(), kEnetRoutes[channel].flags);
  bundle.clear();
  if (packet == nullptr || link.peer == nullptr) {
    if (packet != nullptr) enet_packet_destroy(packet);
    return;
  }
  // The host's size bound guards what arrives; what it sends may be larger.
  host_->maximumPacketSize = kMaxBundleBytes;
  const int sent = enet_peer_send(link.peer, channel, packet);
  host_->maximumPacketSize = WireLimits::kMaxRequestBytes;
  if (sent != 0) enet_packet_destroy(packet);
}

void RoomServer::note(Link& link, std::span<const std::uint8_t> event) {
  EventType type;
  if (!peekEventType(event, type)) return;
  switch (type) {
    case EventType::Error:
    case EventType::CreateRoomFailed:
    case EventType::JoinRoomFailed:
      ++counters_.refusals;
      return;
    case EventType::JoinedRoom:
      if (!decodeEvent(event, event_)) return;
      link.room = event_.roomName;
      link.actor = event_.actor;
      log_->info("[{}] actor {} {} room '{}' ({} players, master actor {})", link.service->region(), link.actor,
                 link.entering == static_cast<std::uint8_t>(RequestType::CreateRoom) ? "created" : "joined", link.room,
                 event_.players.size(), event_.masterActor);
      return;
    case EventType::LeftRoom:
      log_->info("[{}] actor {} left room '{}'", link.service->region(), link.actor, link.room);
      link.room.clear();
      link.actor = kNoActor;
      return;
    case EventType::MasterSwitched:
      // Every player of the room hears it: the log line comes with the new master's copy.
      if (decodeEvent(event, event_) && event_.masterActor == link.actor) {
        log_->info("[{}] room '{}': actor {} is the master client now", link.service->region(), link.room, link.actor);
      }
      return;
    default:
      return;
  }
}

RoomServerCounters RoomServer::counters() const {
  RoomServerCounters c = counters_;
  c.rooms = 0;
  for (const auto& service : services_) {
    if (service) c.rooms += service->roomCount();
  }
  c.peers = host_->connectedPeers;
  return c;
}

void RoomServer::logCounters() const {
  const RoomServerCounters c = counters();
  log_->info("counters: rooms {} peers {} requests_in {} events_out {} refusals {}", c.rooms, c.peers, c.requestsIn,
             c.eventsOut, c.refusals);
}

void RoomServer::shutdown(int graceMs) {
  stopping_ = true;
  for (Link& link : links_) {
    if (link.peer != nullptr) {
      enet_peer_disconnect(link.peer, static_cast<enet_uint32>(EnetDisconnectReason::ServerStopping));
    }
  }
  enet_host_flush(host_);
  // A peer's confirmation clears its link (disconnected); a lost one ends with the grace.
  const auto waiting = [&] {
    return std::any_of(links_.begin(), links_.end(), [](const Link& l) { return l.peer != nullptr; });
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  ENetEvent event;
  while (waiting() && std::chrono::steady_clock::now() < until) {
    if (enet_host_service(host_, &event, 10) > 0) handle(event);
  }
}

}  // namespace skirmish
