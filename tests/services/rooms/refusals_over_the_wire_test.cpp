// What the room server refuses, over real sockets: each refusal reaches the sender alone,
// the sender's link stays usable, and a match in another room keeps going meanwhile.
#include <chrono>
#include <random>
#include <thread>

#include "raw_client.h"
#include "rooms_fixture.h"

namespace skirmish {
namespace {

using test::BarePeer;
using test::pumpUntil;
using test::RawClient;

// Also used as the burst size and to size the flood: 2 * 200 = 400 pings.
constexpr double kPerSecond = 200.0;  // the server's rate for this test, to keep the flood small

// Two rooms with two clients each on one rate-limited server. Waits go through until(), because
// its tick polls all four clients and keeps the match's messages flowing; a plain sleep would stop
// the match.
class RefusalsOverTheWireTest : public test::RoomsFixture {
 protected:
  void SetUp() override {
    RoomsFixture::SetUp();
    startServer({"--messages-per-second", std::to_string(kPerSecond), "--message-burst", std::to_string(kPerSecond)});
    // made_ owns the clients; the four pointers only name them, and stay valid as made_ grows
    // because each client has its own allocation.
    for (RawClient** c : {&master_, &player_, &owner_, &sender_}) {
      made_.push_back(std::make_unique<RawClient>(port));
      *c = made_.back().get();
    }
    for (RawClient* c : clients()) {
      ASSERT_TRUE(c->open());
      c->connect();
    }
    master().createRoom("match");
    owner().createRoom("rude");
    // Both creators must be in their rooms before anyone joins: a join handled earlier would find
    // no room. Being first also makes them the masters.
    ASSERT_TRUE(until([&] { return master().actor() != kNoActor && owner().actor() != kNoActor; }));
    player().joinRoom("match");
    sender().joinRoom("rude");
    ASSERT_TRUE(until([&] { return player().actor() != kNoActor && sender().actor() != kNoActor; }));
  }

  std::vector<RawClient*> clients() { return {master_, player_, owner_, sender_}; }
  // The match: its master and a player; the other room: its owner (the master) and the
  // sender of every offence.
  RawClient& master() { return *master_; }
  RawClient& player() { return *player_; }
  RawClient& owner() { return *owner_; }
  RawClient& sender() { return *sender_; }
  // The match in the other room: its master sends a message every 20 ms.
  void tick() {
    for (RawClient* c : clients()) c->poll();
    // nextTick_ starts at the clock's epoch, so the first tick sends at once. One message per 20
    // ms is about 50 a second, well under the rate of 200. The default target is Others, so the
    // player's count shows the match moving.
    if (std::chrono::steady_clock::now() >= nextTick_) {
      master().rpc("RPC_Tick");
      nextTick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    }
  }
  bool until(const std::function<bool()>& done, double seconds = 5.0) {
    return pumpUntil([&] { tick(); }, done, seconds);
  }
  void forgetAll() {
    for (RawClient* c : clients()) c->forget();
  }
  // The sender is served again: a ping within the rate comes back.
  bool senderServed() {
    sender().ping();
    return until([&] { return sender().count(EventType::Pong) > 0; }, 3.0);
  }

  std::vector<std::unique_ptr<RawClient>> made_;
  RawClient* master_ = nullptr;
  RawClient* player_ = nullptr;
  RawClient* owner_ = nullptr;
  RawClient* sender_ = nullptr;
  std::chrono::steady_clock::time_point nextTick_{};
};

// One row of the test table: `act` commits the offence through the sender, and `refusal` is the
// code that must come back exactly once.
struct Offence {
  const char* name;
  std::function<void(RawClient& sender, const RawClient& owner)> act;  // owner: the master of the room
  ErrorCode refusal;
};

TEST_F(RefusalsOverTheWireTest, EachReachesTheSenderAloneWhileAMatchInAnotherRoomPlaysOn) {
  const std::vector<Offence> offences = {
      {"random bytes",
       [](RawClient& sender, const RawClient&) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::vector<std::uint8_t> bytes(64);
         for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
         // The first byte is a real request type; the random part is what follows it.
         bytes[0] = static_cast<std::uint8_t>(RequestType::Rpc);
         sender.sendBytes(bytes);
       },
       ErrorCode::BadRequest},
      {"a room property set by a player who is not the master",
       [](RawClient& sender, const RawClient&) {
         Request q;
         q.type = RequestType::SetRoomProperties;
         q.roomProps = {{"round", 3}};
         sender.send(q);
       },
       ErrorCode::NotAllowed},
      {"another actor's player properties",
       [](RawClient& sender, const RawClient& owner) {
         Request q;
         q.type = RequestType::SetPlayerProperties;
         // The actor number belongs to the room's owner, so the sender is trying to change someone
         // else's score.
         q.actor = owner.actor();
         q.playerProps = {{"score", 99}};
         sender.send(q);
       },
       ErrorCode::NotAllowed},
      {"a flood above the rate",
       [](RawClient& sender, const RawClient&) {
         // 400 pings leave in one loop against a burst of 200, so many are over the limit. The
         // check below still expects a single RateLimited error, not one for each ping.
         for (int i = 0; i < 2 * static_cast<int>(kPerSecond); ++i) sender.ping();
       },
       ErrorCode::RateLimited},
  };
  for (const Offence& o : offences) {
    SCOPED_TRACE(o.name);
    // Clears the counts of the previous row, so the exact numbers below belong to this offence
    // alone.
    forgetAll();
    o.act(sender(), owner());
    ASSERT_TRUE(until([&] { return sender().count(EventType::Error) > 0; }));
    // A condition that never holds turns until() into a 0.3 s pause that still polls and ticks;
    // its false result means nothing here.
    until([] { return false; }, 0.3);  // anything else it caused has arrived by now
    EXPECT_EQ(sender().count(EventType::Error, o.refusal), 1);
    for (RawClient* other : {&owner(), &master(), &player()}) {
      EXPECT_EQ(other->count(EventType::Error), 0);
      EXPECT_EQ(other->count(EventType::RoomPropertiesChanged) + other->count(EventType::PlayerPropertiesChanged), 0);
    }
    // At one message per 20 ms the 0.3 s pause alone brings about 15, so more than 10 leaves some
    // slack for a slow machine.
    EXPECT_GT(player().count(EventType::Rpc), 10) << "the other room's match stalled";
    // Later requests within the rate pass.
    until([] { return false; }, 200.0 / kPerSecond + 0.1);
    // At 200 messages a second a spent burst of 200 takes 1 s to earn back; the pause above lasts
    // 200 / 200 + 0.1 = 1.1 s.
    EXPECT_TRUE(senderServed());
  }
}

TEST_F(RefusalsOverTheWireTest, AnOldProtocolIsRefusedAndTheSameLinkMayConnectAgain) {
  RawClient old(port);
  ASSERT_TRUE(old.open());
  // One above the current version, so it cannot match.
  old.connect(kRoomProtocolVersion + 1);
  // `old` is not among clients(), so the condition has to poll it. Waiting for either answer makes
  // a wrongly accepted connect fail at the checks below, not by running out of time.
  ASSERT_TRUE(until([&] {
    old.poll();
    return old.count(EventType::Error) > 0 || old.count(EventType::Connected) > 0;
  }));
  EXPECT_EQ(old.count(EventType::Error, ErrorCode::VersionMismatch), 1);
  EXPECT_EQ(old.count(EventType::Connected), 0);
  // No second open(): the request goes out on the link that was just refused.
  old.connect();
  EXPECT_TRUE(until([&] {
    old.poll();
    return old.count(EventType::Connected) == 1;
  }));
  // Needs 11 messages, about 0.2 s of the match; those received since SetUp count too.
  EXPECT_TRUE(until([&] { return player().count(EventType::Rpc) > 10; })) << "the other room's match stalled";
}

TEST_F(RefusalsOverTheWireTest, AnOversizedDatagramIsDroppedAndItsSenderStaysServed) {
  BarePeer bare(port);
  // The ENet connection must be up before anything is sent, and only polling brings it up.
  ASSERT_TRUE(until([&] {
    bare.poll();
    return bare.up();
  }));
  Request q;
  q.type = RequestType::Connect;
  bare.send(q);
  ASSERT_TRUE(until([&] {
    bare.poll();
    return bare.count(EventType::Connected) == 1;
  }));
  std::vector<std::uint8_t> huge(WireLimits::kMaxRequestBytes + 1000, 0);
  huge[0] = static_cast<std::uint8_t>(RequestType::Rpc);
  // With this flag ENet splits a packet above the MTU into unreliable fragments; without it they
  // would be sent reliably. Channel 1 keeps it apart from the requests on channel 0.
  bare.send(huge, 1, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
  q.type = RequestType::Ping;
  bare.send(q);
  // The Pong shows that the same peer is still connected and answered after the oversized packet
  // was sent.
  ASSERT_TRUE(until([&] {
    bare.poll();
    return bare.count(EventType::Pong) == 1;
  }));
  EXPECT_EQ(bare.count(EventType::Error), 0) << "the service should never have seen it";
  EXPECT_TRUE(until([&] { return player().count(EventType::Rpc) > 10; })) << "the other room's match stalled";
}

}  // namespace
}  // namespace skirmish
