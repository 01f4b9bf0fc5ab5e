// The room core alone, fed forged requests: rejoin tokens, the budgets of buffered messages,
// room states that must fit one event, actor numbers, rates and names.

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/realtime/codec.h"
#include "platform/realtime/room_service.h"

namespace skirmish {
namespace {

// What a connection was told, copied out of the event.
struct Told {
  // Pong also stands for "nothing found": last() returns a default Told, so a test that expects
  // JoinedRoom or JoinRoomFailed fails when no such event came.
  EventType type = EventType::Pong;
  ErrorCode code = ErrorCode::None;
  std::string text;
  ActorNumber actor = kNoActor;
  std::uint64_t token = 0;
};

// Decodes each packet the service sends and files a copy under its connection. The size check runs
// on every delivered event, so each test also proves that its events stay within kMaxEventBytes. A
// packet that fails either check is reported and left out of the record.
class RecordingSink : public EventSink {
 public:
  void deliver(ConnectionId to, std::span<const std::uint8_t> bytes) override {
    Event e;
    ASSERT_TRUE(decodeEvent(bytes, e));
    ASSERT_LE(bytes.size(), WireLimits::kMaxEventBytes);
    told[to].push_back({e.type, e.code, std::string(e.text), e.actor, e.rejoinToken});
  }
  // Lives as long as the fixture, so the record runs on across several start() calls in one test.
  // Connection ids are not reused, which keeps the cases apart.
  std::map<ConnectionId, std::vector<Told>> told;
};

class RoomCore : public ::testing::Test {
 protected:
  // Replaces the whole service, so the rooms of an earlier case are gone while the sink, the clock
  // and the id counter carry on. It must run before connect(), because service_ is null until
  // then.
  void start(RoomServiceLimits limits = {}) {
    auto quiet = std::make_shared<spdlog::logger>("rooms", std::make_shared<spdlog::sinks::null_sink_mt>());
    service_ = std::make_unique<RoomService>("eu", sink_, limits, quiet);
  }
  RoomService& service() { return *service_; }

  // A connection has to be opened and has to send Connect before the tests use it for rooms. Ids
  // start at 1 and only go up.
  ConnectionId connect() {
    const ConnectionId id = ++lastId_;
    service_->open(id, now);
    Request q;
    q.type = RequestType::Connect;
    send(id, q);
    return id;
  }
  // Enters at handle() with a ready request, past the packet decoding that receive() does.
  void send(ConnectionId id, const Request& q) { service_->handle(id, q, now); }

  // `ttlMs` is how long a place left inactive is held; it matters only to tests that move the
  // clock.
  void create(ConnectionId id, std::string_view room, int ttlMs = 60000) {
    Request q;
    q.type = RequestType::CreateRoom;
    q.roomName = room;
    q.playerTtlMs = ttlMs;
    q.nickname = nickname;
    send(id, q);
  }
  // A token of 0 means a plain join. `props` are the player's properties, sent with the join
  // itself, so they count towards whether the join fits.
  void join(ConnectionId id, std::string_view room, std::uint64_t token = 0,
            const std::vector<PropertyEntry>& props = {}) {
    Request q;
    q.type = RequestType::JoinRoom;
    q.roomName = room;
    q.rejoinToken = token;
    q.nickname = nickname;
    q.playerProps = props;
    send(id, q);
  }
  // With `inactive` the place stays in the room and its token can reclaim it; without it the place
  // is given up and the token is worth nothing.
  void leave(ConnectionId id, bool inactive) {
    Request q;
    q.type = RequestType::LeaveRoom;
    q.becomeInactive = inactive;
    send(id, q);
  }
  // AllBuffered makes the room keep the message and replay it to those who join later, which is
  // what the budgets limit.
  void buffered(ConnectionId id, int viewId, std::string_view text = "x") {
    Request q;
    q.type = RequestType::Rpc;
    q.viewId = viewId;
    q.name = "Note";
    q.target = MessageTarget::AllBuffered;
    q.args = {text};
    send(id, q);
  }
  void spawn(ConnectionId id, int firstViewId) {
    Request q;
    q.type = RequestType::Instantiate;
    q.path = "Test/Hero";
    q.firstViewId = firstViewId;
    q.viewCount = 1;
    send(id, q);
  }

  // A connection that was told nothing gets an empty list, since operator[] inserts one. The
  // reference sees later events too.
  const std::vector<Told>& told(ConnectionId id) { return sink_.told[id]; }
  // The last event of `type` that `id` received; a default one when none.
  Told last(ConnectionId id, EventType type) {
    const auto& all = told(id);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->type == type) return *it;
    }
    return {};
  }
  std::size_t count(ConnectionId id, EventType type) {
    const auto& all = told(id);
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const Told& t) { return t.type == type; }));
  }
  const Room& room(std::string_view name) {
    const Room* r = service_->room(name);
    EXPECT_NE(r, nullptr) << name;
    return *r;
  }

  // A place of the room by actor number; null when there is none.
  const RoomPlayer* place(std::string_view name, ActorNumber actor) {
    // The pointer leads into the room's own list, so ask again after each request instead of
    // keeping it.
    for (const RoomPlayer& p : room(name).players()) {
      if (p.actor == actor) return &p;
    }
    return nullptr;
  }

  // The clock in seconds, handed to each service call. It moves only when a test sets it, so rates
  // and expiry do not depend on how fast the test runs.
  double now = 0.0;
  std::string nickname;  // of the players that create and join

 private:
  // Declared before service_, so it is destroyed after the service that delivers to it.
  RecordingSink sink_;
  std::unique_ptr<RoomService> service_;
  ConnectionId lastId_ = 0;
};

// ------------------------------------------------------------------ rejoin tokens

TEST_F(RoomCore, OnlyTheTokenOfAnInactivePlaceReclaimsIt) {
  // Actor numbers follow the order of entry: master 1, away 2, active 3, gone 4. Place 2 is the
  // only inactive one in "r" when the guesses begin.
  start();
  const ConnectionId master = connect();
  create(master, "r");
  const ConnectionId away = connect();
  join(away, "r");
  const std::uint64_t awayToken = last(away, EventType::JoinedRoom).token;
  leave(away, true);

  const ConnectionId active = connect();
  join(active, "r");
  const ConnectionId gone = connect();
  join(gone, "r");
  const std::uint64_t goneToken = last(gone, EventType::JoinedRoom).token;
  leave(gone, false);
  const ConnectionId elsewhere = connect();
  create(elsewhere, "s");

  struct Case {
    const char* what;
    std::uint64_t token;
  };
  // A wrong token is no error: the join goes through, but as a newcomer with a fresh actor number
  // and token, and place 2 stays inactive.
  for (const Case& c :
       {Case{"none", 0}, Case{"an active place's", last(active, EventType::JoinedRoom).token},
        Case{"a place given up", goneToken}, Case{"another room's", last(elsewhere, EventType::JoinedRoom).token},
        Case{"one off", awayToken + 1}}) {
    SCOPED_TRACE(c.what);
    const ConnectionId guess = connect();
    join(guess, "r", c.token);
    const Told joined = last(guess, EventType::JoinedRoom);
    EXPECT_EQ(joined.type, EventType::JoinedRoom);
    EXPECT_NE(joined.actor, 2);
    EXPECT_NE(joined.token, awayToken);
    EXPECT_TRUE(place("r", 2)->inactive);
    // Gives the guessed place up for good, so the next case meets the same players, though the
    // actor numbers have moved on.
    leave(guess, false);
  }
  // The right token still works after five wrong ones, so no guess used up or replaced the place.
  const ConnectionId back = connect();
  join(back, "r", awayToken);
  EXPECT_EQ(last(back, EventType::JoinedRoom).actor, 2);
}

// ------------------------------------------------------------------ buffered messages

TEST_F(RoomCore, ANonMasterFillingItsShareLeavesTheMastersMessagesAndSpawns) {
  struct Case {
    const char* what;
    RoomServiceLimits limits;
    std::string text;  // the argument of each buffered message
    int accepted;      // the non-master's messages that pass
  };
  // Each case sets one limit that stops the non-master first: 3 messages, 1100 bytes, or the
  // room's total.
  RoomServiceLimits byCount;
  byCount.maxBufferedPerSender = 3;
  RoomServiceLimits byBytes;
  // Three texts of 300 bytes make 900 and leave 200 for what else a message is charged; a fourth
  // would reach 1200 by its text alone.
  byBytes.maxBufferedBytesPerSender = 1100;
  RoomServiceLimits byRoom;  // the others may take all but the master's share
  // The master's share of 10 is kept back from the room's 16, so the others get 16 - 10 = 6. That
  // is below their own limit of 10, so the room's rule is the one that refuses.
  byRoom.maxBufferedPerSender = 10;
  byRoom.maxBufferedPerRoom = 16;
  for (const Case& c : {Case{"count", byCount, "x", 3}, Case{"bytes", byBytes, std::string(300, 'x'), 3},
                        Case{"room", byRoom, "x", 6}}) {
    SCOPED_TRACE(c.what);
    start(c.limits);
    const ConnectionId master = connect();
    create(master, "r");
    const ConnectionId other = connect();
    join(other, "r");
    // Twenty is more than any case lets through, so the last attempt is refused and leaves its
    // Error as the latest.
    for (int i = 0; i < 20; ++i) buffered(other, 1, c.text);
    EXPECT_EQ(room("r").bufferedBy(2).messages, static_cast<std::size_t>(c.accepted));
    const Told refusal = last(other, EventType::Error);
    EXPECT_EQ(refusal.code, ErrorCode::TooMany);
    EXPECT_NE(refusal.text.find("'Note' was not sent"), std::string::npos) << refusal.text;

    // The master can still buffer after the other has filled its share, and the other can still
    // spawn: an object is not charged to the share of messages.
    buffered(master, 1, c.text);
    spawn(other, 2001);
    EXPECT_EQ(room("r").bufferedBy(1).messages, 1u);
    EXPECT_EQ(room("r").objectCount(), 1u);
    const ConnectionId late = connect();
    join(late, "r");
    // A late joiner gets the whole buffer replayed: the accepted messages and the master's one, so
    // 3 + 1 = 4 in the first case and 6 + 1 = 7 in the last.
    EXPECT_EQ(count(late, EventType::Rpc), static_cast<std::size_t>(c.accepted) + 1);
    EXPECT_EQ(count(late, EventType::Instantiate), 1u);
  }
}

// Scene-view messages outlive their sender, so joining again under a new actor number
// does not open a new share beyond the room's budget.
TEST_F(RoomCore, DepartedSendersSceneMessagesStillCountAgainstTheRoom) {
  RoomServiceLimits limits;
  limits.maxBufferedPerSender = 4;
  limits.maxBufferedPerRoom = 12;
  start(limits);
  const ConnectionId master = connect();
  create(master, "r");
  const ConnectionId churn = connect();
  // Each round joins under a new actor number with an untouched share of 4. Rounds one and two
  // fill 4 and 8; from the third on the room refuses, since the last 4 of its 12 are the master's.
  for (int round = 0; round < 5; ++round) {
    join(churn, "r");
    for (int i = 0; i < 4; ++i) buffered(churn, 1);
    leave(churn, false);
  }
  EXPECT_EQ(room("r").bufferedMessages().messages, 8u);  // 12 less the master's 4
  for (int i = 0; i < 4; ++i) buffered(master, 1);
  EXPECT_EQ(room("r").bufferedMessages().messages, 12u);
}

// Rooms held by inactive places keep their buffers; the service's budget bounds them all and
// comes back when they expire.
TEST_F(RoomCore, TheServiceBoundsBufferedBytesOfAllRoomsAndFreesThemOnExpiry) {
  RoomServiceLimits limits;
  // Room "a" takes 4 x 500 = 2000 bytes of text. One more text from "b" makes 2500 and fits; a
  // second would make 3000 before any overhead, so it is refused.
  limits.maxBufferedBytes = 3000;
  start(limits);
  const ConnectionId a = connect();
  create(a, "a", 1000);
  for (int i = 0; i < 4; ++i) buffered(a, 1, std::string(500, 'x'));
  // The place is held for 1000 ms from here, and the room and its buffer with it.
  leave(a, true);
  const ConnectionId b = connect();
  create(b, "b");
  buffered(b, 1, std::string(500, 'x'));
  buffered(b, 1, std::string(500, 'x'));
  EXPECT_EQ(room("b").bufferedMessages().messages, 1u);
  EXPECT_EQ(last(b, EventType::Error).text,
            "the service holds as many buffered messages as it can; 'Note' was not sent");
  // Two seconds is past the one second the place is held, so expire() drops it, then the empty
  // room, and gives the bytes back.
  now = 2.0;
  service().expire(now);
  EXPECT_EQ(service().room("a"), nullptr);
  buffered(b, 1, std::string(500, 'x'));
  EXPECT_EQ(room("b").bufferedMessages().messages, 2u);
}

// ------------------------------------------------------------------ room state in one event

std::vector<PropertyEntry> propsOf(const std::deque<std::string>& texts) {
  std::vector<PropertyEntry> out;
  // Reads the texts as key, value, key, value. Writing the test as i + 1 < size() skips a last key
  // without a value and does not wrap round on an empty deque. The entries only view the texts.
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) out.push_back({texts[i], std::string_view(texts[i + 1])});
  return out;
}

// `count` properties "k00".. of `valueBytes` each; the texts stay in `store`.
std::vector<PropertyEntry> bigProps(std::deque<std::string>& store, int count, std::size_t valueBytes) {
  // Ends the life of the texts of an earlier call, so two lists needed at the same time must have
  // two stores. A deque does not move its elements when it grows at the end.
  store.clear();
  for (int i = 0; i < count; ++i) {
    // Pads to two digits so that each key up to k99 is 3 bytes long and every property costs the
    // same.
    store.push_back((i < 10 ? "k0" : "k") + std::to_string(i));
    store.push_back(std::string(valueBytes, 'v'));
  }
  return propsOf(store);
}

// Everything a JoinedRoom carries is at its largest here: names, room properties, player
// properties and the number of players. The size itself is checked in RecordingSink::deliver, on
// the event each joiner gets.
TEST_F(RoomCore, AFullRoomAtEveryDefaultBoundStillFitsOneJoinedRoom) {
  start();
  RoomServiceLimits d;
  std::deque<std::string> store;
  // 32 properties of 3 + 61 bytes: the most entries at the byte bound.
  const auto props = bigProps(store, 32, d.maxPlayerPropertyBytes / 32 - 3);
  const std::string name(WireLimits::kMaxNameBytes, 'n');
  nickname = name;
  const ConnectionId master = connect();
  create(master, name);
  std::deque<std::string> roomStore;
  Request q;
  q.type = RequestType::SetRoomProperties;
  // 8192 / 32 - 3 = 253, so 32 properties of 3 + 253 bytes come to exactly 8192. They need a store
  // of their own because `props` still views the first.
  q.roomProps = bigProps(roomStore, 32, d.maxRoomPropertyBytes / 32 - 3);
  send(master, q);
  // create() sends no properties, so the master, actor 1, sets its own afterwards.
  q.type = RequestType::SetPlayerProperties;
  q.actor = 1;
  q.playerProps = props;
  send(master, q);
  // Starts at 1 because the master already has a place. The assert stops at the first join that
  // fails, where the actor would be the default one.
  for (int i = 1; i < d.maxPlayersPerRoom; ++i) {
    const ConnectionId c = connect();
    join(c, name, 0, props);
    ASSERT_EQ(last(c, EventType::JoinedRoom).actor, i + 1);
  }
  EXPECT_EQ(room(name).players().size(), static_cast<std::size_t>(d.maxPlayersPerRoom));
  // A refused property request would have sent an Error, so none means that a total exactly at the
  // bound is accepted.
  EXPECT_EQ(count(master, EventType::Error), 0u);
}

TEST_F(RoomCore, AJoinWhoseStateWouldNotFitFailsWithNothingChanged) {
  RoomServiceLimits limits;
  // Lifts the limit per player out of the way, so that the size of the room's state is what
  // refuses the join.
  limits.maxPlayerPropertyBytes = 1 << 20;
  struct Case {
    const char* what;
    bool rejoin;
  };
  for (const Case& c : {Case{"join", false}, Case{"rejoin", true}}) {
    SCOPED_TRACE(c.what);
    start(limits);
    std::deque<std::string> store;
    const auto props = bigProps(store, 32, 510);  // about 16.6 KB a player: 4 of them do not fit
    const ConnectionId master = connect();
    create(master, "r");
    const ConnectionId comer = connect();
    std::uint64_t token = 0;
    // The comer takes place 2 without properties and leaves it inactive, so the later attempt
    // brings the large properties to an existing place.
    if (c.rejoin) {
      join(comer, "r");
      token = last(comer, EventType::JoinedRoom).token;
      leave(comer, true);
    }
    for (int i = 0; i < 3; ++i) join(connect(), "r", 0, props);
    // What must be the same after the failure: the places, what the master was told, and the next
    // actor number, which a failed join must not use up.
    const std::size_t players = room("r").players().size();
    const std::size_t entered = count(master, EventType::PlayerEntered);
    const ActorNumber next = room("r").nextActor();

    join(comer, "r", token, props);
    const Told failed = last(comer, EventType::JoinRoomFailed);
    EXPECT_EQ(failed.type, EventType::JoinRoomFailed);
    EXPECT_NE(failed.text.find("the room's state is too large"), std::string::npos) << failed.text;
    EXPECT_EQ(room("r").players().size(), players);
    EXPECT_EQ(count(master, EventType::PlayerEntered), entered);
    EXPECT_EQ(room("r").nextActor(), next);
    if (c.rejoin) {
      EXPECT_TRUE(place("r", 2)->inactive);
      // The properties brought along must not be written to the place before the fit is known.
      EXPECT_TRUE(place("r", 2)->props.empty());
    }
    // With less to carry the same place is taken.
    join(comer, "r", token);
    EXPECT_EQ(last(comer, EventType::JoinedRoom).type, EventType::JoinedRoom);
  }
}

TEST_F(RoomCore, PropertyBytesAreBoundedPerPlayerAndPerRoom) {
  start();
  std::deque<std::string> store;
  const ConnectionId master = connect();
  create(master, "r");
  Request q;
  q.type = RequestType::SetPlayerProperties;
  q.actor = 1;
  // Five properties of 3 + 500 bytes are 2515, over the 2048 allowed. The 20 for the room below
  // are 10060, over 8192.
  q.playerProps = bigProps(store, 5, 500);
  send(master, q);
  EXPECT_EQ(last(master, EventType::Error).text, "a player's properties hold at most 2048 bytes");
  q.type = RequestType::SetRoomProperties;
  q.roomProps = bigProps(store, 20, 500);
  send(master, q);
  EXPECT_EQ(last(master, EventType::Error).text, "a room's properties hold at most 8192 bytes");
  // A request over the limit is refused as a whole; the entries that would have fitted are not
  // kept.
  EXPECT_TRUE(room("r").props().empty());
  const ConnectionId other = connect();
  // The same limit holds on the way in, but there it fails the join instead of sending an Error.
  join(other, "r", 0, bigProps(store, 5, 500));
  EXPECT_EQ(last(other, EventType::JoinRoomFailed).text, "a player's properties hold at most 2048 bytes");
}

// Found by fuzzing: the second value of a key freed the first while the change event still
// viewed it.
TEST_F(RoomCore, AKeyGivenTwiceInOneRequestTakesItsLastValue) {
  start();
  const ConnectionId master = connect();
  create(master, "r");
  const ConnectionId other = connect();
  join(other, "r");
  // Forty characters exceed the inline storage of the common std::string implementations, so a
  // stored copy is on the heap and a view of it dies when the copy is replaced.
  const std::string first(40, 'a');
  const std::string second(40, 'b');
  Request q;
  q.type = RequestType::SetRoomProperties;
  q.roomProps = {{"k", std::string_view(first)}, {"k", std::string_view(second)}};
  send(master, q);
  q.type = RequestType::SetPlayerProperties;
  q.actor = 1;
  q.playerProps = q.roomProps;
  send(master, q);
  EXPECT_EQ(propertyString(room("r").props(), "k"), second);
  EXPECT_EQ(propertyString(place("r", 1)->props, "k"), second);
  // One request makes one change event, however many entries name the same key.
  EXPECT_EQ(count(other, EventType::RoomPropertiesChanged), 1u);
  EXPECT_EQ(count(other, EventType::PlayerPropertiesChanged), 1u);
}

// ------------------------------------------------------------------ actor numbers

TEST_F(RoomCore, ARoomRefusesJoinsOnceItsActorNumbersRunOut) {
  RoomServiceLimits limits;
  // The master takes 1 and the two joins take 2 and 3. Numbers given up are not handed out again,
  // so the third join would need 4 and is refused, although only one player is left.
  limits.lastActorNumber = 3;
  start(limits);
  const ConnectionId master = connect();
  create(master, "r");
  const ConnectionId churn = connect();
  join(churn, "r");
  leave(churn, false);
  join(churn, "r");
  EXPECT_EQ(last(churn, EventType::JoinedRoom).actor, 3);
  leave(churn, false);
  join(churn, "r");
  EXPECT_EQ(last(churn, EventType::JoinRoomFailed).text, "the room has used all its actor numbers");
  EXPECT_EQ(room("r").players().size(), 1u);
}

// ------------------------------------------------------------------ rates

TEST_F(RoomCore, ByteRateAndRoomCreationRateArePerConnection) {
  RoomServiceLimits limits;
  limits.bytesPerSecond = 1000;
  limits.byteBurst = 2000;
  // The burst of 2 pays for "a" and "b" at time 0, and "c" is refused. After 2 s at 0.5 a second
  // one creation is back, so "c" then succeeds.
  limits.roomsPerSecond = 0.5;
  limits.roomBurst = 2;
  start(limits);
  const ConnectionId c = connect();
  for (const char* name : {"a", "b", "c"}) {
    create(c, name);
    leave(c, true);
  }
  EXPECT_EQ(last(c, EventType::CreateRoomFailed).code, ErrorCode::RateLimited);
  EXPECT_EQ(service().room("c"), nullptr);
  now = 2.0;
  create(c, "c");
  EXPECT_NE(service().room("c"), nullptr);

  const std::vector<std::uint8_t> packet(1500, 0);  // malformed, but its bytes count first
  service().receive(c, packet, now);
  EXPECT_EQ(last(c, EventType::Error).code, ErrorCode::BadRequest);
  // At most 500 of the 2000 bytes are left after the first packet, too few for another 1500. The
  // answer changes from BadRequest to RateLimited, so the rate is checked before the content.
  service().receive(c, packet, now);
  EXPECT_EQ(last(c, EventType::Error).code, ErrorCode::RateLimited);
  // 1.5 s at 1000 bytes a second brings back 1500, enough for one more packet.
  now = 3.5;
  service().receive(c, packet, now);
  EXPECT_EQ(last(c, EventType::Error).code, ErrorCode::BadRequest);
}

// ------------------------------------------------------------------ names

TEST_F(RoomCore, NamesThatLookLikeOthersAreRefused) {
  start();
  struct Case {
    std::string name;
    bool accepted;
  };
  const ConnectionId c = connect();
  int made = 0;
  // Refused are names with invisible or direction-changing characters, names of spaces only, empty
  // ones, cut-off UTF-8 and control characters. A visible space inside a name, as in "Taken 2", is
  // fine.
  for (const Case& n :
       {Case{"Taken", true}, Case{"Taken\u200B", false}, Case{"\u202EnekaT", false}, Case{"Ta\u2063ken", false},
        Case{"\uFEFFTaken", false}, Case{"   ", false}, Case{"\u2003", false}, Case{"", false}, Case{"Ta\xC3", false},
        Case{"Ta\xC2\x85ken", false}, Case{"Taken 2", true}}) {
    SCOPED_TRACE(n.name);
    create(c, n.name);
    EXPECT_EQ(service().room(n.name) != nullptr, n.accepted);
    if (n.accepted) {
      // Leaves for good so that the connection is free to create the next room.
      leave(c, false);
      ++made;
    }
    // The empty name is tried only as a room name. As a nickname it is what create() sends
    // throughout this test, and the accepted rooms are made with it.
    if (n.name.empty()) continue;
    Request q;
    q.type = RequestType::SetNickname;
    q.nickname = n.name;
    // Errors pile up over the cases, so the count is compared before and after: one more for a
    // refused name, none for an accepted one.
    const std::size_t errors = count(c, EventType::Error);
    send(c, q);
    EXPECT_EQ(count(c, EventType::Error), errors + (n.accepted ? 0 : 1));
  }
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace skirmish
