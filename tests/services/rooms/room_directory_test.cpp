// Room servers sharing a room directory in a real Redis server on loopback.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <tuple>

#include "raw_client.h"
#include "rooms_fixture.h"

namespace skirmish {
namespace {

using test::pumpUntil;
using test::RawClient;

// A TCP port nobody listened on a moment ago.
int freeTcpPort() {
  // sin_port stays 0, so bind lets the system choose a port and getsockname reads it back into the
  // same struct. The socket is closed before the number is handed out, because the program that
  // gets it must bind it itself.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

// The program's path on the PATH, empty when missing.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  // Takes one entry per round: "/usr/bin:/bin" gives "/usr/bin", then "/bin". The last entry has
  // no colon, so substr takes all that is left and `rest` becomes empty, which ends the loop.
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {};
}

// How long a directory entry lives without renewal. Short, because the test of a killed server has
// to wait it out; that test's pauses and limit derive from it.
constexpr int kTtlMs = 1500;

// One Redis server and as many room servers as the test adds, each a child process. Servers are
// kept in the order of addServer, so servers[0] is the one whose port was returned first.
class RoomDirectoryTest : public test::RoomsFixture {
 protected:
  void SetUp() override {
    RoomsFixture::SetUp();
    const std::string program = onPath("redis-server");
    // The skip leaves SetUp with `redis` still null; TearDown runs all the same and copes with
    // that.
    if (program.empty()) GTEST_SKIP() << "no redis-server on the PATH (scripts/deps installs it)";
    redisEndpoint = "127.0.0.1:" + std::to_string(freeTcpPort());
    redis = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{program, "--port", redisEndpoint.substr(10), "--bind", "127.0.0.1", "--save", "",
                                 "--appendonly", "no"},
        logs, "redis");
    // This proves only that the fork worked. Redis accepts connections some time later, which its
    // own log line announces, hence the wait.
    ASSERT_TRUE(redis->started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (redis->output().find("Ready to accept connections") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(redis->output().find("Ready to accept connections"), std::string::npos) << redis->output();
  }
  void TearDown() override {
    // Room servers go before the Redis they use, and both before the base fixture's own teardown.
    for (auto& s : servers) s.reset();
    redis.reset();
    RoomsFixture::TearDown();
  }

  // Starts a room server on the directory; returns its port.
  int addServer() {
    int serverPort = 0;
    // The running index gives each server its own log files: rooms-0, rooms-1 and so on.
    servers.push_back(startRoomServer({"--redis", redisEndpoint, "--directory-ttl-ms", std::to_string(kTtlMs)},
                                      "rooms-" + std::to_string(servers.size()), serverPort));
    // The port alone is not enough: the wait makes sure the server has reported its directory
    // before a test relies on it.
    EXPECT_TRUE(servers.back()->waitForError("room directory at", 10.0)) << servers.back()->errors();
    return serverPort;
  }
  // A key's value in the directory, empty when it has none.
  std::string directoryValue(const std::string& key) {
    // Opens a connection for each lookup. A failed connection and a missing key both give an empty
    // string, so callers that poll simply try again.
    redisContext* context = redisConnect("127.0.0.1", std::stoi(redisEndpoint.substr(10)));
    std::string value;
    if (context != nullptr && context->err == 0) {
      // %b takes a pointer and a length, so the key is sent as it is, whatever characters it
      // holds.
      auto* reply = static_cast<redisReply*>(redisCommand(context, "GET %b", key.data(), key.size()));
      if (reply != nullptr && reply->type == REDIS_REPLY_STRING) value.assign(reply->str, reply->len);
      freeReplyObject(reply);
    }
    redisFree(context);
    return value;
  }
  std::unique_ptr<RawClient> client(int serverPort) {
    auto c = std::make_unique<RawClient>(serverPort);
    EXPECT_TRUE(c->open().ok());
    // The answer is not awaited here; the caller's next polling loop receives it.
    c->connect();
    return c;
  }
  // Creates `room` through `c`: true when the room was made, false when refused.
  bool create(RawClient& c, const std::string& room) {
    // Without this, a JoinedRoom or failure from an earlier create would end the wait at once. It
    // also means that counts read after create() concern the latest attempt only.
    c.forget();
    c.createRoom(room);
    EXPECT_TRUE(pumpUntil([&] { c.poll(); },
                          [&] { return c.count(EventType::JoinedRoom) + c.count(EventType::CreateRoomFailed) > 0; },
                          5.0));
    // No answer within 5 s also returns false, but the expectation above has then already failed
    // the test.
    return c.count(EventType::JoinedRoom) > 0;
  }

  std::string redisEndpoint;
  std::unique_ptr<test::ChildProcess> redis;
  std::vector<std::unique_ptr<test::ChildProcess>> servers;
};

TEST_F(RoomDirectoryTest, ANameTakenOnOneServerIsRefusedOnAnotherUntilTheHolderDies) {
  const int first = addServer();
  const int second = addServer();
  ASSERT_TRUE(first != 0 && second != 0);
  auto host = client(first);
  auto rival = client(second);
  ASSERT_TRUE(create(*host, "arena"));
  const std::string holder = "127.0.0.1:" + std::to_string(first);
  // The key includes the region, "eu" being the default of RawClient::open; the value is the
  // address of the server that holds the room.
  EXPECT_EQ(directoryValue("skirmish:room:eu:arena"), holder);
  // The server's record is renewed with its counts.
  EXPECT_TRUE(pumpUntil([&] { host->poll(); },
                        [&] {
                          const auto record =
                              nlohmann::json::parse(directoryValue("skirmish:server:" + holder), nullptr, false);
                          // Parsing without exceptions turns a missing or broken record into a
                          // non-object, so the loop polls on until the counts appear. Only `host`
                          // is on this server, hence one room and one peer.
                          return record.is_object() && record.value("rooms", 0) == 1 && record.value("peers", 0) == 1;
                        },
                        5.0));
  EXPECT_FALSE(create(*rival, "arena"));
  EXPECT_EQ(rival->count(EventType::CreateRoomFailed, ErrorCode::RoomExists), 1);
  // A refusal concerns the name alone: the same client can still create a room under another one.
  EXPECT_TRUE(create(*rival, "other-arena"));

  // A killed server renews nothing: its names lapse within the time to live.
  servers[0]->signal(SIGKILL);
  auto late = client(second);
  const auto killed = std::chrono::steady_clock::now();
  bool made = false;
  // Attempts come about 750, 1500, 2250 and 3000 ms after the kill, plus the time each create
  // takes. A name renewed just before the kill lapses after about 1500 ms, so the first attempt
  // may be refused and a later one should succeed.
  for (int attempt = 0; attempt < 4 && !made; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kTtlMs / 2));
    made = create(*late, "arena");
  }
  EXPECT_TRUE(made);
  // The limit is 3 * 1500 = 4500 ms: the four pauses use 3000, the rest is room for the servers to
  // answer.
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(3 * kTtlMs));
}

TEST_F(RoomDirectoryTest, AJoinOfARoomHeldElsewhereIsSentToItsServer) {
  const int first = addServer();
  const int second = addServer();
  auto host = client(first);
  ASSERT_TRUE(create(*host, "arena"));
  auto guest = client(second);
  guest->joinRoom("arena");
  // Both clients are polled, because the proof has two sides: the guest joined, and the host on
  // the first server saw a player enter.
  ASSERT_TRUE(pumpUntil(
      [&] {
        host->poll();
        guest->poll();
      },
      [&] { return guest->count(EventType::JoinedRoom) == 1 && host->count(EventType::PlayerEntered) == 1; }, 10.0));
  // The guest asked the second server, yet the move to the first must not show up as a failed
  // join.
  EXPECT_EQ(guest->count(EventType::JoinRoomFailed), 0);
  EXPECT_NE(guest->actor(), host->actor());

  // A name nobody holds is not found, on either server.
  auto lost = client(second);
  lost->joinRoom("nowhere");
  ASSERT_TRUE(pumpUntil([&] { lost->poll(); }, [&] { return lost->count(EventType::JoinRoomFailed) == 1; }, 5.0));
  EXPECT_EQ(lost->count(EventType::JoinRoomFailed, ErrorCode::RoomNotFound), 1);
}

// Each player's (id, name, team) in a `skirmish sim --json` report.
std::set<std::tuple<int, std::string, int>> reportedRoster(const test::ChildProcess& sim) {
  std::set<std::tuple<int, std::string, int>> rows;
  const auto report = nlohmann::json::parse(sim.output(), nullptr, false);
  // An unreadable report or one without worlds gives an empty set, which the caller's size check
  // then rejects. Being a set, the result compares equal whatever order the players are listed in.
  if (report.is_discarded() || !report.contains("worlds") || report["worlds"].empty()) return rows;
  for (const auto& e : report["worlds"][0].value("roster", nlohmann::json::array())) {
    rows.insert({e["player_id"].get<int>(), e["name"].get<std::string>(), e["team"].get<int>()});
  }
  return rows;
}

TEST_F(RoomDirectoryTest, SimClientsOfTwoServersMeetInOneRoomWithTheSameRoster) {
  const int first = addServer();
  const int second = addServer();
  auto a = startSim("a", "R", 2, 5, "127.0.0.1:" + std::to_string(first));
  // The second simulation starts only once the room exists, so it has to find it through the
  // directory and cannot create its own.
  ASSERT_TRUE(servers[0]->waitForError("actor 1 created room 'R'", 60.0)) << a->errors();
  auto b = startSim("b", "R", 2, 5, "127.0.0.1:" + std::to_string(second));
  // Both simulations run at the same time; the limit for `b` starts counting only when the wait
  // for `a` is over.
  EXPECT_EQ(a->waitFor(150.0), 0) << a->errors();
  EXPECT_EQ(b->waitFor(150.0), 0) << b->errors();
  // `b` was given the second server's address, so its join in the first server's log shows that it
  // was sent across.
  EXPECT_NE(servers[0]->errors().find("actor 2 joined room 'R'"), std::string::npos) << servers[0]->errors();
  const auto roster = reportedRoster(*a);
  // The size check matters for the comparison below: two empty rosters would be equal as well.
  EXPECT_EQ(roster.size(), 10u) << a->output();
  EXPECT_EQ(reportedRoster(*b), roster) << b->output();
}

TEST_F(RoomDirectoryTest, AStoppedServerGivesItsNamesBackAtOnce) {
  const int first = addServer();
  const int second = addServer();
  auto host = client(first);
  ASSERT_TRUE(create(*host, "arena"));
  servers[0]->signal(SIGTERM);
  // SIGTERM lets the server shut down by itself, unlike the SIGKILL in the earlier test. Exit
  // status 0 shows an orderly end; a death by the signal would give 128 + 15 = 143.
  ASSERT_EQ(servers[0]->waitFor(10.0), 0) << servers[0]->errors();
  auto rival = client(second);
  // A single attempt with no pause before it, where the killed server's name needed retries.
  EXPECT_TRUE(create(*rival, "arena"));
}

TEST_F(RoomDirectoryTest, AServerWhoseDirectoryCannotBeReachedDoesNotStart) {
  // Kills Redis and waits for its end, so nothing listens on the endpoint when the room server
  // starts.
  redis.reset();
  test::ChildProcess alone({SKIRMISH_ROOMS_BIN, "--port", "0", "--redis", redisEndpoint}, logs, "alone");
  // The server must give up by itself with status 1. A program that could not be executed would
  // give 127, and one still running after 20 s gives no value, which is not equal to 1 either.
  EXPECT_EQ(alone.waitFor(20.0), 1);
  EXPECT_NE(alone.errors().find("cannot reach the room directory at " + redisEndpoint), std::string::npos)
      << alone.errors();
}

}  // namespace
}  // namespace skirmish
