// The room server and the network transport in one process: the server stepped between
// the clients' polls on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spdlog/sinks/null_sink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "raw_client.h"
#include "services/rooms/room_server.h"

namespace skirmish {
namespace {

using test::pumpUntil;
using test::RawClient;

class RoomServerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose, and the real port is read back from the server for the clients
  // to use. With more than one I/O thread the server runs by itself; otherwise it moves only when
  // until steps it, which is why threaded is kept.
  void start(RoomServerSettings settings = {}) {
    settings.port = 0;
    // A logger built from a name alone has no sinks, so the server's log lines go nowhere.
    auto made = RoomServer::start(settings, std::make_shared<spdlog::logger>("rooms-test"));
    ASSERT_TRUE(made) << made.error();
    server = std::move(made.value());
    port = server->address().port;
    if (settings.ioThreads > 1) server->startThreads();
    threaded = settings.ioThreads > 1;
  }
  RawClient& client() {
    // Each client is held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    clients.push_back(std::make_unique<RawClient>(port));
    return *clients.back();
  }
  // Each round steps an unthreaded server once without waiting and then polls every client in the
  // list, so server and clients advance together on the test's thread. Peers kept outside the list
  // have to be polled inside the condition.
  bool until(const std::function<bool()>& done, double seconds = 5.0) {
    return pumpUntil(
        [&] {
          if (!threaded) server->step(0);
          for (auto& c : clients) c->poll();
        },
        done, seconds);
  }
  // Connect and the room request are sent back to back without waiting for the link. Success is
  // read from the actor number, which stays kNoActor until the client is in a room.
  bool inRoom(RawClient& c, std::string_view room, bool create) {
    if (!c.open()) return false;
    c.connect();
    create ? c.createRoom(room) : c.joinRoom(room);
    return until([&] { return c.actor() != kNoActor; });
  }

  std::unique_ptr<RoomServer> server;
  int port = 0;
  bool threaded = false;
  // Declared after the server, so the clients are destroyed before it.
  std::vector<std::unique_ptr<RawClient>> clients;
};

TEST_F(RoomServerTest, RequestsSentWhileConnectingLeaveInOrderOnceTheLinkIsUp) {
  start();
  RawClient& c = client();
  ASSERT_TRUE(c.open());
  c.connect();
  c.createRoom("r");
  c.ping();
  // Nothing has stepped the server since open, so the link cannot be up and all three requests
  // above were made ahead of it.
  EXPECT_FALSE(c.transport().isUp());
  ASSERT_TRUE(until([&] { return c.count(EventType::Pong) == 1; }));
  // Only the first two events and the last are pinned, which leaves room for others between the
  // join and the pong.
  ASSERT_GE(c.events().size(), 3u);
  EXPECT_EQ(c.events()[0].type, EventType::Connected);
  EXPECT_EQ(c.events()[1].type, EventType::JoinedRoom);
  EXPECT_EQ(c.events().back().type, EventType::Pong);
  EXPECT_EQ(server->counters().rooms, 1u);
  EXPECT_EQ(server->counters().peers, 1u);
}

TEST_F(RoomServerTest, ARegionNotServedEndsTheLink) {
  RoomServerSettings settings;
  settings.regions = {"eu"};
  start(settings);
  RawClient& us = client();
  RawClient& eu = client();
  ASSERT_TRUE(us.open("us"));
  ASSERT_TRUE(eu.open("eu"));
  // Waiting for both outcomes together shows that the refusal of one client leaves the other's
  // link alone; the counter below then has to be exactly 1.
  ASSERT_TRUE(until([&] { return !us.transport().isOpen() && eu.transport().isUp(); }));
  EXPECT_EQ(server->counters().refusals, 1u);
}

TEST_F(RoomServerTest, AConnectNobodyAnswersEndsWithinItsBound) {
  // A socket that takes datagrams and never answers.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address asks for port 0, so the kernel picks one and getsockname writes it back
  // into at. Being bound matters: datagrams to a port nobody holds could be answered with an ICMP
  // error, and the client would not face pure silence.
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  socklen_t size = sizeof at;
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size), 0);
  EnetClientOptions options;
  options.server.port = ntohs(at.sin_port);
  options.connectTimeoutSeconds = 0.3;
  EnetClientTransport transport(options);
  ASSERT_TRUE(transport.open("eu"));
  const auto opened = std::chrono::steady_clock::now();
  const auto poll = [&] { transport.poll([](std::span<const std::uint8_t>) {}); };
  // The link has to end inside 2 s, and the check below sets the floor at the configured 0.3 s, so
  // giving up early fails too.
  EXPECT_TRUE(pumpUntil(
      poll, [&] { return !transport.isOpen(); }, 2.0));
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(), 0.3);
  close(silent);
}

TEST_F(RoomServerTest, EventsLargerThanAnyRequestStillReachTheClient) {
  start();
  RawClient& owner = client();
  ASSERT_TRUE(inRoom(owner, "big", true));
  // 15 properties of 500 characters, five to a request: the room's state outgrows a request
  // and stays within the room's property budget.
  const std::string value(500, 'x');
  std::vector<std::string> keys;
  for (int i = 0; i < 15; ++i) keys.push_back("k" + std::to_string(i));
  // Part 0 carries k0 to k4, part 1 k5 to k9 and part 2 k10 to k14, about 2500 characters of
  // values each. Together that is 7500, which the late joiner must receive in a single JoinedRoom
  // event.
  for (int part = 0; part < 3; ++part) {
    Request q;
    q.type = RequestType::SetRoomProperties;
    for (int i = part * 5; i < part * 5 + 5; ++i) q.roomProps.push_back({keys[static_cast<std::size_t>(i)], value});
    owner.send(q);
  }
  // All three changes must have come back before the second client joins, or it could see fewer
  // than 15 properties.
  ASSERT_TRUE(until([&] { return owner.count(EventType::RoomPropertiesChanged) == 3; }));
  RawClient& late = client();
  ASSERT_TRUE(inRoom(late, "big", false));
  EXPECT_EQ(late.events().back().type, EventType::JoinedRoom);
  EXPECT_EQ(late.events().back().props, 15);
}

TEST_F(RoomServerTest, ASilentPeerLeavesAfterThePeerTimeoutAndAClosedOneAtOnce) {
  RoomServerSettings settings;
  settings.peerTimeoutMs = 500;
  start(settings);
  RawClient& stays = client();
  ASSERT_TRUE(inRoom(stays, "r", true));
  // This peer is not in the fixture's list, so the conditions below poll it by hand until it is
  // dropped.
  auto silent = std::make_unique<test::BarePeer>(port);
  ASSERT_TRUE(until([&] {
    silent->poll();
    return silent->up();
  }));
  Request q;
  q.type = RequestType::Connect;
  silent->send(q);
  q.type = RequestType::JoinRoom;
  q.roomName = "r";
  silent->send(q);
  ASSERT_TRUE(until([&] {
    silent->poll();
    return stays.count(EventType::PlayerEntered) == 1;
  }));
  silent.reset();
  const auto gone = std::chrono::steady_clock::now();
  ASSERT_TRUE(until([&] { return stays.count(EventType::PlayerLeft) == 1; }));
  // The floor leaves 0.1 s of slack under the 500 ms timeout.
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count(), 0.4);

  RawClient& closes = client();
  ASSERT_TRUE(inRoom(closes, "r", false));
  closes.transport().close();
  // The count is cumulative, so 2 means one more departure. The 0.3 s limit is shorter than the
  // peer timeout, so a close that was noticed only by timing out would fail.
  EXPECT_TRUE(until([&] { return stays.count(EventType::PlayerLeft) == 2; }, 0.3));
}

TEST_F(RoomServerTest, HostsOnThreadsOfTheirOwnShareThePortAndOneRoom) {
  RoomServerSettings settings;
  settings.ioThreads = 3;
  start(settings);
  // Each client is a port of its own, so the kernel spreads them over the three hosts.
  constexpr int kPlayers = 8;
  // The first client creates the room and inRoom waits for it to be inside, so the later joins
  // find the room there.
  for (int i = 0; i < kPlayers; ++i) ASSERT_TRUE(inRoom(client(), "shared", i == 0)) << i;
  clients[0]->rpc("RPC_Hello");
  clients[kPlayers - 1]->rpc("RPC_Back", MessageTarget::All);
  const auto heard = [&](RawClient& c, std::string_view name) {
    const auto& e = c.events();
    return std::count_if(e.begin(), e.end(), [&](const auto& x) { return x.type == EventType::Rpc && x.name == name; });
  };
  ASSERT_TRUE(until([&] {
    return std::all_of(clients.begin(), clients.end(), [&](const auto& c) {
      // The first RPC uses the default target and is expected by everyone but its sender; the
      // second goes to All, so its sender hears it as well. With eight players that makes seven
      // copies of RPC_Hello and eight of RPC_Back.
      return heard(*c, "RPC_Back") == 1 && heard(*c, "RPC_Hello") == (c == clients[0] ? 0 : 1);
    });
  }));
  for (const auto& c : clients) {
    const auto& e = c->events();
    const auto hello = std::find_if(e.begin(), e.end(), [](const auto& x) { return x.name == "RPC_Hello"; });
    // The sender has no RPC_Hello of its own, so it is skipped here; the others must see the first
    // client's actor number on theirs.
    if (hello != e.end()) {
      EXPECT_EQ(hello->actor, clients[0]->actor());
    }
  }
  EXPECT_EQ(server->counters().peers, static_cast<std::size_t>(kPlayers));
  // A closed link on one host reaches the players on the others.
  clients[1]->transport().close();
  EXPECT_TRUE(until(
      [&] { return clients[0]->count(EventType::PlayerLeft) == 1 && clients[2]->count(EventType::PlayerLeft) == 1; }));
  server->stopThreads();
  server->shutdown(200);
}

TEST_F(RoomServerTest, APortItsThreadsShareIsTakenForASecondServer) {
  RoomServerSettings settings;
  settings.ioThreads = 2;
  start(settings);
  // Both kinds of second server are tried: one with a single thread, and one with two that would
  // share its port among its own threads and must still be refused this one.
  for (int threads : {1, 2}) {
    RoomServerSettings second;
    second.port = port;
    second.ioThreads = threads;
    EXPECT_FALSE(RoomServer::start(second, std::make_shared<spdlog::logger>("rooms-test"))) << threads;
  }
}

}  // namespace
}  // namespace skirmish
