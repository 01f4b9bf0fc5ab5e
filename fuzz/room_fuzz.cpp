// The room core with three connections speaking requests built from the input (and raw
// packets now and then), on a clock the input moves. Oracles, after every request:
//   - every event decodes and fits one event;
//   - relayed messages, spawns, syncs, property and nickname changes carry their sender;
//   - room properties, flags and the scene change only on the master's request;
//   - the bounds hold (players, objects, buffered messages, property counts and bytes);
//   - the master is an active player, or there is none when no player is active.
// The limits are small so that an input of a few hundred bytes reaches every bound.

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/realtime/codec.h"
#include "platform/realtime/room_service.h"

namespace {

using namespace skirmish;

// Connection ids on the wire side are the seat index plus one, so seats 0 to 2 speak as ids 1 to 3
// and deliver() subtracts the one again.
constexpr int kConnections = 3;
// check() looks rooms up by these names alone. A room named from free input text is covered by the
// room count and by the checks on events.
constexpr std::array<std::string_view, 3> kRooms{"a", "b", "c"};
constexpr std::array<std::string_view, 4> kKeys{"score", "t", "k", "taken"};
// The odd ones are deliberate edge cases for text handling: a name ending in a zero-width space, a
// lone space, and a first byte of a two-byte UTF-8 sequence with nothing after it.
constexpr std::array<std::string_view, 5> kNames{"p", "Ann", "Taken\u200B", " ", "\xC3"};

// check() calls this again for its bounds, so the service and the oracles cannot drift apart. Some
// limits sit just inside what build() can ask for: it picks up to 5 players against 4, and a time
// to live of up to 6000 against 5000.
RoomServiceLimits fuzzLimits() {
  RoomServiceLimits l;
  l.maxRooms = 4;
  l.maxPlayersPerRoom = 4;
  l.maxBufferedPerSender = 6;
  l.maxBufferedBytesPerSender = 600;
  l.maxBufferedPerRoom = 16;
  l.maxBufferedBytesPerRoom = 1600;
  l.maxBufferedBytes = 3000;
  l.maxObjectsPerRoom = 6;
  l.maxPlayerPropertyBytes = 200;
  l.maxRoomPropertyBytes = 400;
  l.maxPlayerTtlMs = 5000;
  l.lastActorNumber = 9;
  l.messagesPerSecond = 50;
  l.messageBurst = 50;
  l.bytesPerSecond = 4000;
  l.byteBurst = 8000;
  return l;
}

// What the connections know of themselves, learnt from their events as a client would.
struct Seat {
  bool open = false;
  ActorNumber actor = kNoActor;
  std::string room;
};

// The request being served, as the sender stood before it. A negative `from` means that no known
// request is running, and checkStamp() then lets the event pass.
struct Step {
  int from = -1;
  RequestType type = RequestType::Ping;
  ActorNumber actor = kNoActor;  // the sender's before the request
  bool master = false;           // whether the sender was its room's master before
};

class Harness final : public EventSink {
 public:
  Harness()
      : service_("fuzz", *this, fuzzLimits(),
                 std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>())) {}

  // Every turn reads at least the byte that picks the connection, so the loop ends with the input.
  // Five of the eight actions are requests; the others toggle a connection, move the clock and
  // send raw bytes.
  void run(fuzz::FuzzInput& in) {
    while (!in.done()) {
      const int who = static_cast<int>(in.below(kConnections));
      switch (in.below(8)) {
        case 0:
          toggle(who);
          break;
        case 1:
          // Steps run from 0 to 255 / 16 = 15.9375, so the clock can stand still but never goes
          // back.
          now_ += in.byte() / 16.0;
          service_.expire(now_);
          check();
          break;
        case 2:
          raw(who, in.text(64));
          break;
        default:
          request(who, in);
      }
    }
  }

  // Called by the service while it handles a call from this harness. The seat learns from the
  // event first; the stamp check is unaffected, because it compares with the copy in step_ and not
  // with the seat.
  void deliver(ConnectionId to, std::span<const std::uint8_t> bytes) override {
    fuzz::require(bytes.size() <= WireLimits::kMaxEventBytes, "an event fits");
    fuzz::require(decodeEvent(bytes, event_).ok(), "every event decodes");
    // Id 0 becomes seat -1. The range tests come before the array access and must stay in that
    // order.
    const int seat = static_cast<int>(to) - 1;
    fuzz::require(seat >= 0 && seat < kConnections && seats_[seat].open, "events go to open connections");
    learn(seats_[seat], event_);
    checkStamp(event_);
  }

 private:
  // A seat is marked open before the service hears of it and cleared only after the service has
  // closed it, so an event delivered during either call still finds an open seat. Any event sent
  // to it after the close breaks the oracle.
  void toggle(int who) {
    Seat& s = seats_[who];
    const auto id = static_cast<ConnectionId>(who + 1);
    if (s.open) {
      service_.close(id, now_);
      s = Seat{};
    } else {
      s.open = true;
      service_.open(id, now_);
    }
    check();
  }

  void raw(int who, std::string_view text) {
    if (!seats_[who].open) return;
    step_.from = -1;  // it may decode to anything: only the checks that need no request hold
    service_.receive(static_cast<ConnectionId>(who + 1),
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, now_);
    check();
  }

  // A closed seat reads nothing more from the input, so the next byte starts a new action. A
  // request that cannot be encoded has used up its bytes but is never sent.
  void request(int who, fuzz::FuzzInput& in) {
    if (!seats_[who].open) return;
    build(in, who);
    if (!encodeRequest(q_, bytes_)) return;
    // Must come before receive(): the events are compared with this record, and a request that
    // leaves the room wipes the seat's actor and room on the way.
    begin(who, q_.type);
    service_.receive(static_cast<ConnectionId>(who + 1), bytes_, now_);
    // Later events from an expiry or a closing connection have no requester, so they must not be
    // measured against this request.
    step_.from = -1;
    check();
  }

  // Mastership is asked of the service itself, under the room name the seat learnt on joining. A
  // seat in no room, or in one that is gone, counts as not master.
  void begin(int who, RequestType type) {
    const Seat& s = seats_[who];
    const Room* r = s.room.empty() ? nullptr : service_.room(s.room);
    step_ = {who, type, s.actor, r != nullptr && r->master() == s.actor};
  }

  // Mixes ids likely to be accepted with ones at the edges. For actor 2, case 1 gives 2 *
  // kViewIdsPerActor + 1 to + 20; case 2 takes the range of any actor from 0 to 9, offset 0
  // included; case 3 stays within 20 of the int limits, where careless range arithmetic would
  // overflow.
  int viewId(fuzz::FuzzInput& in, int who) {
    const ActorNumber mine = seats_[who].actor;
    switch (in.below(6)) {
      case 0:
        return static_cast<int>(in.below(4)) + 1;  // a scene view
      case 1:
        return mine * kViewIdsPerActor + static_cast<int>(in.below(20)) + 1;
      case 2:
        return static_cast<int>(in.below(10)) * kViewIdsPerActor + static_cast<int>(in.below(20));
      case 3:
        return in.flag() ? std::numeric_limits<int>::min() + static_cast<int>(in.below(3))
                         : std::numeric_limits<int>::max() - static_cast<int>(in.below(20));
      default:
        return in.i32();
    }
  }

  // Floats come from raw bits, so NaN and the infinities occur. One text can be 200 bytes long, as
  // much as a player's whole property allowance.
  NetArg value(fuzz::FuzzInput& in) {
    switch (in.below(4)) {
      case 0:
        return in.i32();
      case 1:
        return in.f32();
      case 2:
        return in.flag();
      default:
        return in.flag() ? in.text(200) : std::string_view(kNames[in.below(kNames.size())]);
    }
  }

  // Up to four entries, and the same key may come up twice in one request. Going past the bound on
  // the property count therefore takes several requests with different keys.
  void props(fuzz::FuzzInput& in, std::vector<PropertyEntry>& out) {
    out.clear();
    for (std::size_t n = in.below(5); n > 0; --n) {
      out.push_back({in.flag() ? in.pick(kKeys) : in.text(12), value(in)});
    }
  }

  // Fills every field whatever the type, so a request also carries values its type has no use for.
  // The order of the reads gives each input byte its meaning: adding, removing or moving one
  // changes what every saved input does.
  void build(fuzz::FuzzInput& in, int who) {
    Request& q = q_;
    q = Request{};
    q.type = static_cast<RequestType>(in.below(16) + 1);
    // One remainder in eight gives an arbitrary version. Input that has run out reads as zero and
    // lands here too, with protocol 0.
    q.protocol = in.below(8) == 0 ? static_cast<std::uint16_t>(in.byte()) : kRoomProtocolVersion;
    q.nickname = in.pick(kNames);
    q.userId = in.flag() ? std::string_view("u") : in.text(8);
    q.roomName = in.below(8) == 0 ? in.text(8) : in.pick(kRooms);
    q.maxPlayers = static_cast<int>(in.below(6));
    q.visible = in.flag();
    q.open = in.flag();
    q.playerTtlMs = static_cast<int>(in.below(4)) * 2000;
    // A guessed 64-bit token would practically never match, so half the picks reuse one that a
    // JoinedRoom event handed out. Slots not yet filled hold zero.
    q.rejoinToken = in.flag() ? tokens_[in.below(tokens_.size())] : in.u64();
    q.becomeInactive = in.flag();
    props(in, q.roomProps);
    props(in, q.playerProps);
    q.actor = in.flag() ? seats_[who].actor : static_cast<int>(in.below(6));
    q.viewId = viewId(in, who);
    q.name = in.flag() ? std::string_view("Note") : in.text(8);
    q.target = static_cast<MessageTarget>(in.below(4));
    q.scene = static_cast<int>(in.below(4)) - 1;
    for (std::size_t n = in.below(4); n > 0; --n) q.args.push_back(value(in));
    q.path = in.flag() ? std::string_view("Test/Hero") : in.text(12);
    q.firstViewId = viewId(in, who);
    q.viewCount = static_cast<int>(in.below(18));
    // Only the view id is set and the rest of the entry keeps its defaults. Ids may repeat or
    // belong to someone else.
    for (std::size_t n = in.below(4); n > 0; --n) q.sync.push_back(SyncEntry{.viewId = viewId(in, who)});
  }

  void learn(Seat& s, const Event& e) {
    switch (e.type) {
      case EventType::JoinedRoom:
        s.actor = e.actor;
        s.room = std::string(e.roomName);
        // A ring of four, shared by all seats, so one connection can present another's token. The
        // fifth join overwrites the first token.
        tokens_[nextToken_++ % tokens_.size()] = e.rejoinToken;
        break;
      case EventType::LeftRoom:
        // The connection outlives the room, so `open` stays true while actor and room go back to
        // none.
        s = Seat{.open = true};
        break;
      default:
        break;
    }
  }

  // Events a request relays carry its sender; room-wide changes come from the master.
  void checkStamp(const Event& e) {
    if (step_.from < 0) return;
    const RequestType t = step_.type;
    // Both the event and the request type must match. An Rpc event that arrives during some other
    // request may rightly carry another actor, so it is not compared.
    const bool relays = (e.type == EventType::Rpc && t == RequestType::Rpc) ||
                        (e.type == EventType::Instantiate && t == RequestType::Instantiate) ||
                        (e.type == EventType::Sync && t == RequestType::Sync) ||
                        (e.type == EventType::PlayerPropertiesChanged && t == RequestType::SetPlayerProperties) ||
                        (e.type == EventType::NicknameChanged && t == RequestType::SetNickname);
    if (relays) fuzz::require(e.actor == step_.actor, "a relayed event carries its sender");
    const bool roomWide = e.type == EventType::RoomPropertiesChanged || e.type == EventType::RoomFlagsChanged ||
                          e.type == EventType::SceneChanged;
    if (!roomWide) return;
    // The event must answer its own kind of request: a scene change during SetRoomFlags fails even
    // when the master sent it.
    const bool asked = (e.type == EventType::RoomPropertiesChanged && t == RequestType::SetRoomProperties) ||
                       (e.type == EventType::RoomFlagsChanged && t == RequestType::SetRoomFlags) ||
                       (e.type == EventType::SceneChanged && t == RequestType::LoadScene);
    fuzz::require(asked && step_.master, "room properties, flags and scene change only on the master's request");
  }

  // Runs between service calls, once a call has returned, so a bound may be exceeded for a moment
  // inside one without failing here.
  void check() const {
    const RoomServiceLimits l = fuzzLimits();
    fuzz::require(service_.roomCount() <= l.maxRooms, "the room count is bounded");
    for (std::string_view name : kRooms) {
      const Room* r = service_.room(name);
      if (r == nullptr) continue;
      fuzz::require(!r->players().empty(), "a room without players is gone");
      fuzz::require(r->players().size() <= static_cast<std::size_t>(r->maxPlayers()), "players are bounded");
      fuzz::require(r->objectCount() <= l.maxObjectsPerRoom, "objects are bounded");
      fuzz::require(r->bufferedMessages().messages <= l.maxBufferedPerRoom, "buffered messages are bounded");
      fuzz::require(r->bufferedMessages().bytes <= l.maxBufferedBytesPerRoom, "buffered bytes are bounded");
      fuzz::require(r->props().size() <= WireLimits::kMaxProperties, "room properties are bounded");
      fuzz::require(propertyBytes(r->props()) <= l.maxRoomPropertyBytes, "room property bytes are bounded");
      bool anyActive = false;
      bool masterActive = false;
      for (const RoomPlayer& p : r->players()) {
        fuzz::require(p.actor >= 1 && p.actor <= l.lastActorNumber, "actor numbers have a view range");
        fuzz::require(p.props.size() <= WireLimits::kMaxProperties, "player properties are bounded");
        fuzz::require(propertyBytes(p.props) <= l.maxPlayerPropertyBytes, "player property bytes are bounded");
        const BufferTally mine = r->bufferedBy(p.actor);
        fuzz::require(mine.messages <= l.maxBufferedPerSender && mine.bytes <= l.maxBufferedBytesPerSender,
                      "a sender's buffered messages are bounded");
        anyActive = anyActive || !p.inactive;
        masterActive = masterActive || (!p.inactive && p.actor == r->master());
      }
      // With actor 1 inactive and actor 2 active the master must be 2; once both are inactive it
      // must be kNoActor.
      fuzz::require(anyActive ? masterActive : r->master() == kNoActor, "the master is an active player");
    }
  }

  // Declared first, so it is built before the seats and the event buffer and destroyed after them.
  // The service must therefore not deliver from its constructor or destructor.
  RoomService service_;
  std::array<Seat, kConnections> seats_{};
  std::array<std::uint64_t, 4> tokens_{};
  std::size_t nextToken_ = 0;
  double now_ = 0.0;
  Step step_;
  Request q_;
  Event event_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

// A new harness for each input: no room, seat, token or clock reading carries over to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Harness harness;
  harness.run(in);
  return 0;
}
