/*
 * Runs one client link as a state machine: open starts a connect, linkUp releases the requests
 * that waited, and detach marks an open link Lost, which close and a redirect then turn into
 * Closed. Arriving bundles are split into inbox_, and poll hands them to the client from
 * delivering_. The host finds the link through the peer's data pointer, so open sets it and detach
 * clears it. A RoomElsewhere event is held back and followed once poll's handlers have run.
 */
#include "platform/realtime/enet_transport.h"

#include "platform/realtime/codec.h"

namespace skirmish {
namespace {
// Adding 0.5 rounds to the nearest millisecond: 0.0016 s becomes 2. Expects seconds that are not
// negative.
enet_uint32 milliseconds(double seconds) { return static_cast<enet_uint32>(seconds * 1000.0 + 0.5); }
}  // namespace

// ownsHost_ tests the member, since the parameter has been moved from; host_ must therefore stay
// declared before ownsHost_.
EnetClientTransport::EnetClientTransport(EnetClientOptions options, std::shared_ptr<EnetClientHost> host)
    : options_(std::move(options)), host_(std::move(host)), ownsHost_(host_ == nullptr) {}

EnetClientTransport::~EnetClientTransport() { close(); }

Status EnetClientTransport::open(std::string_view region) {
  if (isOpen()) return Status::failure("the link is open already");
  const int index = regionIndex(region);
  if (index < 0) return Status::failure("'" + std::string(region) + "' is not a region code");
  if (host_ == nullptr) {
    auto made = EnetClientHost::create();
    if (!made) return made.status();
    host_ = std::move(made.value());
  }
  auto address = resolveEndpoint(options_.server);
  if (!address) return address.status();
  peer_ = enet_host_connect(host_->host_, &address.value(), kEnetChannels, static_cast<enet_uint32>(index));
  if (peer_ == nullptr) return Status::failure("no free link on the network host");
  peer_->data = this;
  const enet_uint32 timeout = milliseconds(options_.peerTimeoutSeconds);
  // Zero keeps ENet's default retry limit; equal minimum and maximum make the elapsed time alone
  // decide when a silent server is given up.
  enet_peer_timeout(peer_, 0, timeout, timeout);
  waiting_.clear();
  inbox_.clear();
  region_ = region;
  state_ = State::Connecting;
  connectBy_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(options_.connectTimeoutSeconds));
  host_->flush();
  return Status::success();
}

void EnetClientTransport::close() {
  if (peer_ == nullptr) {
    state_ = State::Closed;
    return;
  }
  if (state_ == State::Up) {
    // What was sent goes out before the disconnect (which drops ENet's queues).
    host_->flush();
    enet_peer_disconnect(peer_, static_cast<enet_uint32>(EnetDisconnectReason::Closed));
  } else {
    // Still connecting: there is no session to end, so the peer is dropped without a notice.
    enet_peer_reset(peer_);
  }
  host_->flush();
  detach();
  state_ = State::Closed;
}

// delivering_ is left alone because poll may be handing out its front; poll sees isOpen turn false
// and clears it. Events still in inbox_ are lost.
void EnetClientTransport::detach() {
  if (peer_ != nullptr) peer_->data = nullptr;
  peer_ = nullptr;
  waiting_.clear();
  inbox_.clear();
  if (isOpen()) state_ = State::Lost;
}

void EnetClientTransport::send(std::span<const std::uint8_t> request) {
  if (request.empty()) return;
  // Connect and join are remembered before the state is looked at, so a redirect can repeat them.
  // In Closed or Lost the request itself is dropped.
  if (request[0] == static_cast<std::uint8_t>(RequestType::Connect))
    connectRequest_.assign(request.begin(), request.end());
  if (request[0] == static_cast<std::uint8_t>(RequestType::JoinRoom))
    joinRequest_.assign(request.begin(), request.end());
  if (state_ == State::Connecting) {
    waiting_.push(request, 0.0);
  } else if (state_ == State::Up) {
    sendNow(request);
  }
}

void EnetClientTransport::sendNow(std::span<const std::uint8_t> request) {
  const EnetRoute route = routeRequest(request);
  ENetPacket* packet = enet_packet_create(request.data(), request.size(), route.flags);
  if (packet == nullptr) return;
  // ENet owns the packet once it is queued; after a failed send it is still ours to free.
  if (enet_peer_send(peer_, route.channel, packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::poll(const EventHandler& onEvent) {
  if (host_ == nullptr) return;
  if (ownsHost_) host_->service();
  if (state_ == State::Connecting && std::chrono::steady_clock::now() >= connectBy_) {
    enet_peer_reset(peer_);
    detach();
  }
  // Handlers may send or close: read from a swapped copy and stop once closed.
  delivering_.swap(inbox_);
  while (!delivering_.empty() && isOpen()) {
    onEvent(delivering_.front());
    delivering_.pop();
  }
  // Drops what a close left behind, or the next swap would put it back into inbox_.
  delivering_.clear();
  if (!redirectTo_.empty() && isOpen()) followRedirect();
  // What the handlers sent leaves now, not a frame later.
  if (ownsHost_ && state_ == State::Up) host_->flush();
}

void EnetClientTransport::followRedirect() {
  // Emptied as it is read, so the next poll does not follow the same redirect again.
  const std::string to = std::exchange(redirectTo_, {});
  auto endpoint = parseEndpoint(to);
  Event failed;
  failed.type = EventType::JoinRoomFailed;
  failed.code = ErrorCode::RoomNotFound;
  // The count rises only when the other checks pass: 1, 2 and 3 go on, the fourth in a row fails.
  if (!endpoint || joinRequest_.empty() || connectRequest_.empty() || ++redirects_ > kMaxRedirects) {
    failed.text = "the room's server cannot be reached";
    // The link to the present server stays open, and the client gets this failure at its next
    // poll.
    return receivedFromHere(failed);
  }
  // A copy, because open assigns region_ while reading its argument.
  const std::string region = region_;
  // At once, so that the link's place on a host of one link is free for the next server.
  enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(EnetDisconnectReason::Closed));
  detach();
  state_ = State::Closed;
  options_.server = endpoint.value();
  // A link that cannot open stays closed: the client learns of the disconnect.
  if (!open(region)) return;
  // Must follow open, which clears waiting_. linkUp then sends the connect before the join.
  waiting_.push(connectRequest_, 0.0);
  waiting_.push(joinRequest_, 0.0);
}

void EnetClientTransport::receivedFromHere(const Event& event) {
  std::vector<std::uint8_t> bytes;
  if (encodeEvent(event, bytes)) inbox_.push(bytes, 0.0);
}

void EnetClientTransport::linkUp() {
  if (state_ != State::Connecting) return;
  state_ = State::Up;
  while (!waiting_.empty()) {
    sendNow(waiting_.front());
    waiting_.pop();
  }
}

void EnetClientTransport::received(std::span<const std::uint8_t> bundle) {
  if (state_ != State::Up) return;
  // A malformed bundle is dropped whole; the server never sends one.
  (void)forEachInBundle(bundle, [this](std::span<const std::uint8_t> event) {
    if (event.empty()) return;
    if (event[0] == static_cast<std::uint8_t>(EventType::JoinedRoom)) redirects_ = 0;
    if (event[0] == static_cast<std::uint8_t>(EventType::RoomElsewhere)) {
      Event elsewhere;
      // The decoded text views the packet, which the host destroys after this call, so it is
      // copied.
      if (decodeEvent(event, elsewhere)) redirectTo_ = std::string(elsewhere.text);
      return;
    }
    inbox_.push(event, 0.0);
  });
}

void EnetClientTransport::linkLost() { detach(); }

}  // namespace skirmish
