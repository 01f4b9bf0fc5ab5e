#include "services/rooms/room_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/realtime/codec.h"
#include "platform/realtime/regions.h"

namespace skirmish {

namespace {

// The host the calling thread steps, so a delivery to its own peers wakes nobody.
thread_local const void* tStepping = nullptr;

// Hosts that share the port of `at`: each socket asks to share it before it binds. A plain
// bind first proves the port free, since sharing sockets would not refuse a second server.
std::vector<ENetHost*> openSharedHosts(ENetAddress at, const RoomServerSettings& settings) {
  const auto peers = static_cast<std::size_t>(settings.peers);
  ENetHost* probe = enet_host_create(&at, peers, kEnetChannels, 0, 0);
  if (probe == nullptr) return {};
  at.port = probe->address.port;
  enet_host_destroy(probe);
  std::vector<ENetHost*> hosts;
  for (int i = 0; i < settings.ioThreads; ++i) {
    ENetHost* host = enet_host_create(nullptr, peers, kEnetChannels, 0, 0);
    const int share = 1;
    if (host == nullptr || setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &share, sizeof share) != 0 ||
        enet_socket_bind(host->socket, &at) != 0 || enet_socket_get_address(host->socket, &host->address) != 0) {
      if (host != nullptr) enet_host_destroy(host);
      for (ENetHost* h : hosts) enet_host_destroy(h);
      return {};
    }
    hosts.push_back(host);
  }
  return hosts;
}

}  // namespace

Result<std::unique_ptr<RoomServer>> RoomServer::start(const RoomServerSettings& settings,
                                                      std::shared_ptr<spdlog::logger> log) {
  auto address = resolveEndpoint({settings.bind, static_cast<std::uint16_t>(settings.port)});
  if (!address) return address.status();
  std::vector<ENetHost*> hosts;
  if (settings.ioThreads == 1) {
    if (ENetHost* host =
            enet_host_create(&address.value(), static_cast<std::size_t>(settings.peers), kEnetChannels, 0, 0)) {
      hosts.push_back(host);
    }
  } else {
    hosts = openSharedHosts(address.value(), settings);
  }
  if (hosts.empty()) {
    return Result<std::unique_ptr<RoomServer>>::failure("cannot listen on " + settings.bind + ":" +
                                                        std::to_string(settings.port) + " (is the port taken?)");
  }
  for (ENetHost* host : hosts) {
    host->duplicatePeers = static_cast<std::size_t>(settings.peersPerAddress);
    // ENet then drops a larger request before assembling it (its default would be 32 MiB).
    host->maximumPacketSize = WireLimits::kMaxRequestBytes;
    if (const int granted = setSocketBuffers(*host, settings.socketBufferBytes);
        granted < settings.socketBufferBytes && host == hosts.front()) {
      log->warn("the kernel granted a socket buffer of {} bytes, not {}: bursts may be dropped (net.core.rmem_max)",
                granted, settings.socketBufferBytes);
    }
  }
  return std::unique_ptr<RoomServer>(new RoomServer(settings, std::move(log), std::move(hosts)));
}

RoomServer::RoomServer(const RoomServerSettings& settings, std::shared_ptr<spdlog::logger> log,
                       std::vector<ENetHost*> hosts)
    : settings_(settings),
      log_(std::move(log)),
      hosts_(hosts.size()),
      started_(std::chrono::steady_clock::now()),
      services_(kRegionCodes.size()),
      links_(hosts.size() * kPeersPerHost) {
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    hosts_[i] = Host{hosts[i], i, eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), {}, {}};
  }
}

RoomServer::~RoomServer() {
  stopThreads();
  for (Host& host : hosts_) {
    enet_host_destroy(host.enet);
    if (host.wake >= 0) close(host.wake);
  }
}

const ENetAddress& RoomServer::address() const { return hosts_.front().enet->address; }

double RoomServer::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void RoomServer::step(int timeoutMs) {
  for (Host& host : hosts_) stepHost(host, hosts_.size() == 1 ? timeoutMs : 0);
}

void RoomServer::startThreads() {
  running_ = true;
  for (Host& host : hosts_) {
    threads_.emplace_back([this, &host] {
      while (running_) stepHost(host, kThreadStepMs);
    });
  }
}

void RoomServer::stopThreads() {
  running_ = false;
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void RoomServer::awaitTraffic(Host& host, int timeoutMs) {
  pollfd watched[2] = {{host.enet->socket, POLLIN, 0}, {host.wake, POLLIN, 0}};
  if (poll(watched, 2, timeoutMs) <= 0 || (watched[1].revents & POLLIN) == 0) return;
  std::uint64_t wakes = 0;
  (void)read(host.wake, &wakes, sizeof wakes);
}

void RoomServer::wakeUp(const Host& host) {
  if (&host == tStepping || host.wake < 0) return;
  const std::uint64_t one = 1;
  (void)write(host.wake, &one, sizeof one);
}

void RoomServer::stepHost(Host& host, int timeoutMs) {
  tStepping = &host;
  ENetEvent event;
  int wait = timeoutMs;
  {
    const std::lock_guard guard(lock_);
    if (!host.pending.empty()) {
      const auto due =
          std::chrono::duration_cast<std::chrono::milliseconds>(host.nextSend - std::chrono::steady_clock::now());
      wait = std::clamp(static_cast<int>(due.count()), 0, timeoutMs);
    }
  }
  // Each round reads what the socket holds (ENet reads a bounded number of datagrams per
  // call); what that queued is drained without another read. The bound keeps a flood from
  // holding back expiries and sends.
  if (wait > 0) awaitTraffic(host, wait);
  for (int round = 0; round < kReadRounds && enet_host_service(host.enet, &event, 0) > 0; ++round) {
    // One lock for what one read brought: taken per packet, the threads would mostly queue.
    const std::lock_guard guard(lock_);
    do {
      handle(host, event);
    } while (enet_host_check_events(host.enet, &event) > 0);
  }
  {
    const std::lock_guard guard(lock_);
    const double t = now();
    for (auto& service : services_) {
      if (service) service->expire(t);
    }
    // Bundles leave at a cadence: each send is a datagram and a system call per peer, and a
    // step may handle a single datagram.
    if (const auto sentAt = std::chrono::steady_clock::now(); sentAt >= host.nextSend) {
      sendBundles(host);
      host.nextSend = sentAt + kSendInterval;
    }
  }
  enet_host_flush(host.enet);
}

// The caller holds the lock.
void RoomServer::handle(Host& host, const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      return connected(host, *event.peer, event.data);
    case ENET_EVENT_TYPE_RECEIVE:
      received(host, *event.peer, *event.packet);
      enet_packet_destroy(event.packet);
      return;
    case ENET_EVENT_TYPE_DISCONNECT:
      return disconnected(host, *event.peer);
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

void RoomServer::connected(Host& host, ENetPeer& peer, enet_uint32 data) {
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
  const ConnectionId id = idOf(host, peer);
  Link& link = links_[id - 1];
  link = Link{};
  link.peer = &peer;
  link.host = &host;
  link.service = service;
  ++counters_.peers;
  service->open(id, now());
  log_->info("[{}] connection {} from {}", service->region(), id, from);
}

void RoomServer::received(Host& host, ENetPeer& peer, const ENetPacket& packet) {
  if (stopping_) return;
  Link& link = linkOf(host, peer);
  if (link.service == nullptr) return;
  ++counters_.requestsIn;
  const std::span<const std::uint8_t> bytes(packet.data, packet.dataLength);
  if (!bytes.empty() && (bytes[0] == static_cast<std::uint8_t>(RequestType::CreateRoom) ||
                         bytes[0] == static_cast<std::uint8_t>(RequestType::JoinRoom))) {
    link.entering = bytes[0];
  }
  link.service->receive(idOf(host, peer), bytes, now());
}

void RoomServer::disconnected(Host& host, ENetPeer& peer) {
  Link& link = linkOf(host, peer);
  if (link.service == nullptr) return;
  RoomService& service = *link.service;
  const ConnectionId id = idOf(host, peer);
  link.peer = nullptr;  // nothing more goes to it while the service closes it
  --counters_.peers;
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

// Any host's thread may get here (holding the lock): a link's own host sends its bundles.
void RoomServer::deliver(ConnectionId to, std::span<const std::uint8_t> event) {
  Link& link = links_[to - 1];
  if (link.peer == nullptr) return;
  note(link, event);
  const std::uint8_t channel = routeEvent(event).channel;
  if (!appendToBundle(link.bundles[channel], event)) {
    link.full.emplace_back(channel, std::move(link.bundles[channel]));
    link.bundles[channel].clear();
    (void)appendToBundle(link.bundles[channel], event);
  }
  if (!link.pending) {
    link.pending = true;
    link.host->pending.push_back(to);
    if (link.host->pending.size() == 1) wakeUp(*link.host);
  }
  ++counters_.eventsOut;
}

void RoomServer::sendBundles(Host& host) {
  for (ConnectionId id : host.pending) {
    Link& link = links_[id - 1];
    link.pending = false;
    for (auto& [channel, bundle] : link.full) sendBundle(host, link, channel, bundle);
    link.full.clear();
    for (std::uint8_t channel = 0; channel < kEnetChannels; ++channel) {
      sendBundle(host, link, channel, link.bundles[channel]);
      link.bundles[channel].clear();
    }
  }
  host.pending.clear();
}

void RoomServer::sendBundle(Host& host, Link& link, std::uint8_t channel, std::span<const std::uint8_t> bundle) {
  if (bundle.empty() || link.peer == nullptr) return;
  ENetPacket* packet = enet_packet_create(bundle.data(), bundle.size(), kEnetRoutes[channel].flags);
  if (packet == nullptr) return;
  // The host's size bound guards what arrives; what it sends may be larger.
  host.enet->maximumPacketSize = kMaxBundleBytes;
  const int sent = enet_peer_send(link.peer, channel, packet);
  host.enet->maximumPacketSize = WireLimits::kMaxRequestBytes;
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
  const std::lock_guard guard(lock_);
  RoomServerCounters c = counters_;
  c.rooms = 0;
  for (const auto& service : services_) {
    if (service) c.rooms += service->roomCount();
  }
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
  for (Host& host : hosts_) enet_host_flush(host.enet);
  // A peer's confirmation clears its link (disconnected); a lost one ends with the grace.
  const auto waiting = [&] {
    return std::any_of(links_.begin(), links_.end(), [](const Link& l) { return l.peer != nullptr; });
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  ENetEvent event;
  while (waiting() && std::chrono::steady_clock::now() < until) {
    for (Host& host : hosts_) {
      if (enet_host_service(host.enet, &event, hosts_.size() == 1 ? 10 : 1) > 0) {
        const std::lock_guard guard(lock_);
        handle(host, event);
      }
    }
  }
}

}  // namespace skirmish
