/*
 * Runs rooms of clients on the in-process hub and checks that they follow the master through
 * loading, start and end, also when messages are lost, clocks drift, clients leave or join late,
 * or the wrong client sends. A test meets the clients, may set a drop filter, starts the match and
 * runs the simulation until a condition holds or time runs out. Clients count from 0 and actors
 * from 1, so client 1 is actor 2: arenas and worlds are picked by client, drop filters by actor.
 */
#include <gtest/gtest.h>

#include "match/arena_messages.h"
#include "match_fixture.h"

namespace skirmish {
namespace {

using test::RoomMatch;
using test::RoomMatchOptions;

class MatchRoomTest : public ::testing::Test {
 protected:
  // For tests that need nothing between meeting and loading. A test that drops messages does these
  // steps itself, because its filter has to be in place before `start()`.
  void begin(RoomMatchOptions o = {}) {
    room = std::make_unique<RoomMatch>(std::move(o));
    ASSERT_TRUE(room->meet());
    room->start();
    ASSERT_TRUE(room->sim().runUntil([&] { return room->allInArena(); }, 5.0));
    loadedAt = room->sim().time();
  }
  ArenaManager& arena(int i) { return test::arena(room->world(i)); }
  bool all(const std::function<bool(ArenaManager&)>& f) {
    for (int i = 0; i < room->sim().size(); ++i) {
      if (!f(arena(i))) return false;
    }
    return true;
  }
  void dropFor(ActorNumber receiver, std::string message) {
    // The hub keeps the filter after this function returns, so receiver and message are captured
    // by value.
    room->sim().hub().setDropFilter(
        [receiver, message](const DropQuery& q) { return q.receiver == receiver && q.message == message; });
  }

  std::unique_ptr<RoomMatch> room;
  double loadedAt = 0.0;
};

TEST_F(MatchRoomTest, EveryClientStartsAndEndsOnTheMastersWord) {
  begin();
  // The limit of 120 seconds covers loading, a countdown of 30 and a match of 20.
  ASSERT_TRUE(room->sim().runUntil([&] { return all([](ArenaManager& a) { return a.endGame; }); }, 120.0));
  for (int i = 0; i < 3; ++i) {
    // The tolerance of 0.2 seconds leaves room for a message to travel, but not for a client
    // falling back on its own timer.
    EXPECT_NEAR(arena(i).battleStartedAt(), arena(0).battleStartedAt(), 0.2) << i;
    EXPECT_NEAR(arena(i).endedAt(), arena(0).endedAt(), 0.2) << i;
    EXPECT_EQ(test::clockText(room->world(i)), "00:00");
  }
}

TEST_F(MatchRoomTest, APlayerWhoNeverLoadsHoldsTheOthersTwentySecondsAtMost) {
  RoomMatchOptions o;
  room = std::make_unique<RoomMatch>(o);
  ASSERT_TRUE(room->meet());
  // Actor 3's notice is lost on its way to the others.
  room->sim().hub().setDropFilter(
      [](const DropQuery& q) { return q.sender == 3 && q.receiver != 3 && q.message == "ThisLoadedScene"; });
  room->start();
  ASSERT_TRUE(room->sim().runUntil([&] { return room->allInArena(); }, 5.0));
  // The wait is timed from when every client has its arena, so loading the scene isn't counted.
  const double start = room->sim().time();
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(0).allLoaded(); }, 30.0));
  EXPECT_NEAR(room->sim().time() - start, 20.0, 0.2);
  EXPECT_TRUE(arena(2).allLoaded());  // it heard everyone, its own notice included
}

TEST_F(MatchRoomTest, ALostStartMessageStartsTheClientTenSecondsAfterItsCountdown) {
  RoomMatchOptions o;
  o.clients = 2;
  room = std::make_unique<RoomMatch>(o);
  ASSERT_TRUE(room->meet());
  // Actor 2 is client 1. The master's own start isn't affected, which makes it the reference
  // below.
  dropFor(2, "RPC_StartBattle");
  room->start();
  ASSERT_TRUE(room->sim().runUntil([&] { return room->allInArena(); }, 5.0));
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(1).startedGame; }, 60.0));
  // The client's countdown ends along with the master's, so the whole difference is its 10 seconds
  // of waiting for the message.
  EXPECT_NEAR(arena(1).battleStartedAt() - arena(0).battleStartedAt(), 10.0, 0.2);
}

TEST_F(MatchRoomTest, ALostEndMessageEndsTheClientTenSecondsAfterItsOwnZero) {
  RoomMatchOptions o;
  o.clients = 2;
  room = std::make_unique<RoomMatch>(o);
  ASSERT_TRUE(room->meet());
  // Only the end message is lost. Client 1 still starts with the master, so both clocks reach zero
  // together and the difference is the wait alone.
  dropFor(2, "RPC_EndGame");
  room->start();
  ASSERT_TRUE(room->sim().runUntil([&] { return room->allInArena(); }, 5.0));
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(1).endGame; }, 120.0));
  EXPECT_NEAR(arena(1).endedAt() - arena(0).endedAt(), 10.0, 0.2);
}

TEST_F(MatchRoomTest, DriftingClocksStillEndOnTheMastersEndMessage) {
  RoomMatchOptions o;
  // Going by its own clock, client 1 would need about 22.2 seconds for a match of 20 and client 2
  // about 18.2. Ends within 0.2 seconds of the master's therefore show that the message decides.
  // Client 2 reaches zero about 1.8 seconds early, well inside the 10 it waits before ending
  // alone.
  o.clockRates = {1.0, 0.9, 1.1};  // client 1 runs slow, client 2 fast
  begin(o);
  ASSERT_TRUE(room->sim().runUntil([&] { return all([](ArenaManager& a) { return a.endGame; }); }, 120.0));
  EXPECT_NEAR(arena(1).endedAt(), arena(0).endedAt(), 0.2);
  EXPECT_NEAR(arena(2).endedAt(), arena(0).endedAt(), 0.2);
}

TEST_F(MatchRoomTest, TheMasterLeavingSendsEveryoneHome) {
  begin();
  // Waits on client 1, not the master, so the start is known to have reached another client before
  // the master goes.
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(1).startedGame; }, 60.0));
  room->sim().client(0).leaveRoom();
  room->sim().runFor(2.0);
  // Client 0 has left by itself, so only the remaining two are checked.
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(room->sim().client(i).inRoom()) << i;
    EXPECT_TRUE(ui::shown(room->world(i), "GoHomeButton")) << i;
  }
}

TEST_F(MatchRoomTest, ALostLinkSendsThatClientHomeAndTheOthersPlayOn) {
  begin();
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(1).startedGame; }, 60.0));
  // Cuts the connection from outside, whereas the master above leaves through a regular call.
  room->sim().hub().breakLink(room->sim().link(1));
  room->sim().runFor(2.0);
  EXPECT_FALSE(room->sim().client(1).isConnected());
  EXPECT_TRUE(ui::shown(room->world(1), "GoHomeButton"));
  // Client 0 is the master and still present, so the match has no reason to end for these two.
  for (int i : {0, 2}) {
    EXPECT_TRUE(room->sim().client(i).inRoom()) << i;
    EXPECT_FALSE(ui::shown(room->world(i), "GoHomeButton")) << i;
  }
}

TEST_F(MatchRoomTest, ALateClientHearsEveryEarlierLoadedNotice) {
  RoomMatchOptions o;
  o.clients = 2;
  begin(o);
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(0).startedGame; }, 60.0));
  const int late = room->sim().addClient();
  // RoomMatch adds these systems only to the clients it was built with; one added later needs them
  // here.
  addClientSystems(room->world(late));
  // Set before joining, so that the client follows the room into the arena that is already loaded.
  room->sim().client(late).setAutomaticallySyncScene(true);
  ASSERT_TRUE(room->sim().join(late, "match"));
  // The list includes the newcomer as actor 3, so it waits for its own notice as well as the two
  // earlier ones.
  test::prepareMatch(room->world(late), {1, 2, 3}, 0, 20);
  ASSERT_TRUE(room->sim().runUntil([&] { return ArenaManager::instan(room->world(late)) != nullptr; }, 5.0));
  // Notices 1 and 2 from the room's buffer and its own: no 20 s wait, and the master
  // answers its notice with the start of the running battle.
  ASSERT_TRUE(room->sim().runUntil([&] { return arena(late).startedGame; }, 3.0));
  EXPECT_TRUE(arena(late).allLoaded());
}

// Actor 2 (client 1) sends what only the master, or only another actor, may: nothing
// changes on the others. Actor 3's own loaded notice is lost, so the loading is still on.
TEST_F(MatchRoomTest, RefereeMessagesFromAnyoneButTheMasterAreDropped) {
  room = std::make_unique<RoomMatch>(RoomMatchOptions{});
  ASSERT_TRUE(room->meet());
  room->sim().hub().setDropFilter(
      [](const DropQuery& q) { return q.sender == 3 && q.receiver != 3 && q.message == "ThisLoadedScene"; });
  room->start();
  ASSERT_TRUE(room->sim().runUntil([&] { return room->allInArena(); }, 5.0));
  // Lets the notices that do get through arrive first, so they can't change a state between its
  // two readings.
  room->sim().runFor(1.0);
  NetworkView& view = *ArenaMessages::instance(room->world(1))->view();
  // Pairs a message sent from client 1 with the state on a given client that it would change if
  // accepted.
  struct Case {
    const char* what;
    std::function<Status()> send;
    std::function<bool(int client)> state;
  };
  const Case cases[] = {
      {"ThisLoadedScene for actor 3", [&] { return view.rpc("ThisLoadedScene", MessageTarget::Others, 3); },
       [&](int i) { return arena(i).allLoaded(); }},
      {"RPC_SpawnBot", [&] { return view.rpc("RPC_SpawnBot", MessageTarget::Others); },
       [&](int i) { return !arena(i).aiMineSpawns.empty(); }},
      {"RPC_PlayAudio", [&] { return view.rpc("RPC_PlayAudio", MessageTarget::Others, 3); },
       [&](int i) { return test::cueCount(room->world(i), "BattleStart") > 0; }},
      {"RPC_StartBattle", [&] { return view.rpc("RPC_StartBattle", MessageTarget::Others); },
       [&](int i) { return arena(i).startedGame; }},
      {"RPC_EndGame", [&] { return view.rpc("RPC_EndGame", MessageTarget::Others); },
       [&](int i) { return arena(i).endGame; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is compared with its earlier value and not with false, because it can already be
    // true: client 2 has its own notice and counts everyone as loaded, while the master does not.
    const bool before[] = {c.state(0), c.state(2)};
    // The send itself must succeed, or an unchanged state would say nothing about the receivers.
    ASSERT_TRUE(c.send());
    room->sim().runFor(1.0);
    EXPECT_EQ(c.state(0), before[0]) << "the master";
    EXPECT_EQ(c.state(2), before[1]) << "client 2";
  }
  // The five cases take a second each after the first second of waiting, about 6 in all, so the
  // loading limit of 20 seconds hasn't run out and can't be what sets this.
  EXPECT_FALSE(arena(0).allLoaded()) << "the master still waits for actor 3";
}

}  // namespace
}  // namespace skirmish
