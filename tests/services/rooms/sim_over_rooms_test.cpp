// Whole matches of `skirmish sim --rooms` processes on a `skirmish-rooms` process: a match
// played to its end, clients killed mid-match, and the server stopped mid-match.
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <tuple>

#include "rooms_fixture.h"

namespace skirmish {
namespace {

using Clock = std::chrono::steady_clock;
// From the second player's join to well inside the battle: the arena loads, then counts
// down 30 s.
constexpr auto kIntoTheBattle = std::chrono::seconds(36);
// Upper limit in seconds given to waitFor for a client to play its match out, the 30 s countdown
// included.
constexpr double kMatchBound = 150.0;

// Parsing runs with exceptions off, so output that is not JSON, or a report without worlds, gives
// a null value that callers can test with is_null. Only the first world is read.
nlohmann::json worldOf(const test::ChildProcess& sim) {
  const auto report = nlohmann::json::parse(sim.output(), nullptr, false);
  if (report.is_discarded() || !report.contains("worlds") || report["worlds"].empty()) return {};
  return report["worlds"][0];
}

using RosterRow = std::tuple<int, std::string, int>;  // player id, name, team
std::set<RosterRow> rosterOf(const nlohmann::json& world) {
  // A set makes the comparison independent of the order in which each client lists its players. A
  // world without a roster gives an empty set, but a null world would make value throw, so callers
  // rule that out first.
  std::set<RosterRow> rows;
  for (const auto& e : world.value("roster", nlohmann::json::array())) {
    rows.insert({e["player_id"].get<int>(), e["name"].get<std::string>(), e["team"].get<int>()});
  }
  return rows;
}

// The pointer returned points into world, so the caller must keep that object alive while using
// it. The world must contain a roster; an id not found in it gives nullptr.
const nlohmann::json* rosterEntry(const nlohmann::json& world, int playerId) {
  for (const auto& e : world["roster"]) {
    if (e["player_id"] == playerId) return &e;
  }
  return nullptr;
}

class SimOverRoomsTest : public test::RoomsFixture {
 protected:
  // Client a creates the room (and is its master), then b joins.
  void meetInOrder(int peerTimeoutMs) {
    startServer({"--peer-timeout-ms", std::to_string(peerTimeoutMs)});
    a = startSim("a", "R", 2);
    // Client b starts only after the server has logged a's room, which fixes a as actor 1 and b as
    // actor 2. The tests that kill a client rely on these numbers in the log lines they wait for.
    ASSERT_TRUE(server->waitForError("actor 1 created room 'R'", 60.0)) << a->errors();
    b = startSim("b", "R", 2);
    ASSERT_TRUE(server->waitForError("actor 2 joined room 'R'", 60.0)) << b->errors();
  }
  void expectCleanStop() {
    const auto asked = Clock::now();
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitFor(2.0), 0) << server->errors();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 2.0);
    const std::string log = server->errors();
    const auto stopping = log.find("stopping");
    ASSERT_NE(stopping, std::string::npos) << log;
    // The search begins at the "stopping" line, so counters logged earlier in the run do not
    // satisfy it.
    EXPECT_NE(log.find("counters: rooms", stopping), std::string::npos) << log;
  }

  std::unique_ptr<test::ChildProcess> a;
  std::unique_ptr<test::ChildProcess> b;
};

TEST_F(SimOverRoomsTest, TwoClientsFinishOneMatchWithTheSameRoster) {
  startServer();
  a = startSim("a", "R", 2);
  b = startSim("b", "R", 2);
  EXPECT_EQ(a->waitFor(kMatchBound), 0) << a->errors();
  EXPECT_EQ(b->waitFor(kMatchBound), 0) << b->errors();
  const nlohmann::json wa = worldOf(*a);
  const nlohmann::json wb = worldOf(*b);
  ASSERT_FALSE(wa.is_null()) << a->output();
  ASSERT_FALSE(wb.is_null()) << b->output();
  EXPECT_EQ(rosterOf(wa).size(), 10u);
  EXPECT_EQ(rosterOf(wa), rosterOf(wb));
  EXPECT_NE(wa["master"], wb["master"]);
  // The clients start without waiting for each other, so either may be first into the room. The
  // checks therefore ask for differing master flags and for actors 1 and 2 in whichever order.
  EXPECT_EQ((std::set<int>{wa["actor"].get<int>(), wb["actor"].get<int>()}), (std::set<int>{1, 2}));
  EXPECT_GT(wa["ended_at"].get<double>(), wa["battle_started_at"].get<double>());
  expectCleanStop();
}

TEST_F(SimOverRoomsTest, AKilledClientVanishesAfterThePeerTimeoutAndTheRosterKeepsItsRecord) {
  meetInOrder(2000);
  std::this_thread::sleep_for(kIntoTheBattle);
  b->signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(server->waitForError("actor 2 left room 'R'", 15.0)) << server->errors();
  // The timeout is 2 s; the floor of 1.5 s leaves slack yet still tells a timeout from a departure
  // noticed at once.
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - killed).count(), 1.5);
  ASSERT_EQ(a->waitFor(kMatchBound), 0) << a->errors();
  const nlohmann::json wa = worldOf(*a);
  // Player ids count from 0 while actors count from 1, so the killed actor 2 is looked up as
  // player 1. Its row must survive with its name, but with hero_id -1, while player 0 still has a
  // hero.
  const nlohmann::json* gone = rosterEntry(wa, 1);
  ASSERT_NE(gone, nullptr) << wa.dump();
  EXPECT_FALSE((*gone)["name"].get<std::string>().empty());
  EXPECT_EQ((*gone)["hero_id"], -1) << "the killed player's hero is still there";
  const nlohmann::json* own = rosterEntry(wa, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_GE((*own)["hero_id"].get<int>(), 0);
}

TEST_F(SimOverRoomsTest, AKilledMasterSendsTheOthersHome) {
  meetInOrder(2000);
  std::this_thread::sleep_for(kIntoTheBattle);
  a->signal(SIGKILL);
  // Not the end of a match: the exit status says so, the report shows the way home.
  EXPECT_EQ(b->waitFor(20.0), 1) << b->errors();
  const nlohmann::json wb = worldOf(*b);
  EXPECT_EQ(wb["went_home"], true) << wb.dump();
  // A negative ended_at is what the report carries when the match never reached its end.
  EXPECT_LT(wb["ended_at"].get<double>(), 0.0);
  EXPECT_TRUE(server->waitForError("actor 2 is the master client now", 1.0));
}

TEST_F(SimOverRoomsTest, SigtermMidMatchStopsTheServerAndSendsTheClientsHome) {
  meetInOrder(10000);
  std::this_thread::sleep_for(kIntoTheBattle);
  // The server has to be gone, with exit status 0, before the clients are checked, so what they
  // report below follows from losing it in mid-match.
  expectCleanStop();
  for (auto* sim : {a.get(), b.get()}) {
    EXPECT_EQ(sim->waitFor(10.0), 1) << sim->errors();
    EXPECT_EQ(worldOf(*sim)["went_home"], true) << sim->output();
  }
}

}  // namespace
}  // namespace skirmish
