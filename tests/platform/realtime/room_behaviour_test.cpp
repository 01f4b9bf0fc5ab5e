// Multi-client behaviour of the realtime service: several worlds on the in-process hub.

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/realtime/realtime_fixture.h"

namespace skirmish::test {
namespace {

using Notes = std::vector<std::string>;

// Runs several clients through rooms and checks what each of them sees of messages, ownership,
// spawned objects, properties, scenes and disconnects. Most tests start the clients, put them in
// one room, act through one and compare the others after settling. Client i enters as actor i + 1,
// and actor n's spawned views are numbered from n * 1000 + 1. Forged requests go straight to the
// service's handle(), bypassing the client's own checks, with link + 1 as the connection id. The
// empty fixture classes only group the tests by subject.
class BufferedMessages : public RoomFixture {};

TEST_F(BufferedMessages, LateJoinerGetsEveryBufferedMessageInOrderBeforeLiveOnes) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  // Actor 1 and 2 send interleaved; buffered ones go to the late joiner, live ones not.
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::AllBuffered, 1));
  ASSERT_TRUE(channel(1).rpc("Note", MessageTarget::OthersBuffered, 2));
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 3));
  ASSERT_TRUE(channel(1).rpc("Note", MessageTarget::AllBuffered, 4));
  settle();
  // Message 3 is missing here and message 2 from the next list, because Others leaves out the
  // sender.
  EXPECT_EQ(notes(0), (Notes{"1:1", "2:2", "2:4"}));
  EXPECT_EQ(notes(1), (Notes{"1:1", "1:3", "2:4"}));

  const int late = addLateClient();
  ASSERT_TRUE(sim().join(late, "r"));
  // Sent before time moves on after the join, so it could overtake the replay of the buffer if the
  // order were not kept.
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 5));
  settle();
  // Message 3 was not buffered, so a client that came later does not get it.
  EXPECT_EQ(notes(late), (Notes{"1:1", "2:2", "2:4", "1:5"}));
}

TEST_F(BufferedMessages, RejoinerGetsItsOwnAllBufferedButNotItsOwnOthersBuffered) {
  start(2);
  // The place is kept for five seconds, far longer than the settling below, so the client comes
  // back as actor 2 and is recognised as the sender.
  ASSERT_TRUE(sim().connectAllToRoom("r", {.playerTtlMs = 5000}));
  ASSERT_TRUE(channel(1).rpc("Note", MessageTarget::AllBuffered, 7));  // "loaded" notice
  ASSERT_TRUE(channel(1).rpc("Note", MessageTarget::OthersBuffered, 8));
  settle();
  // Empties the log so that what appears later can only come from the replay.
  notes(1).clear();
  client(1).leaveRoom(true);
  settle();
  ASSERT_TRUE(sim().join(1, "r"));
  settle();
  // Message 8 is in the buffer too, but it went to the others, and the returning client is still
  // its sender.
  EXPECT_EQ(notes(1), (Notes{"2:7"}));
}

TEST_F(BufferedMessages, OthersNeverReturnsToItsSenderAndAllDoes) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  for (MessageTarget t :
       {MessageTarget::Others, MessageTarget::OthersBuffered, MessageTarget::All, MessageTarget::AllBuffered}) {
    // The value sent is the target's own number, so each note names its target: All is 0, Others
    // 1, AllBuffered 2 and OthersBuffered 3.
    ASSERT_TRUE(channel(1).rpc("Note", t, static_cast<int>(t)));
  }
  settle();
  EXPECT_EQ(notes(1), (Notes{"2:0", "2:2"}));  // All and AllBuffered only
  EXPECT_EQ(notes(0), (Notes{"2:1", "2:3", "2:0", "2:2"}));
  EXPECT_EQ(notes(2), notes(0));
}

TEST_F(BufferedMessages, LiveMessagesOfOneSenderKeepTheirOrderUnderLatency) {
  HubOptions hub;
  hub.latencySeconds = 0.05;
  start(2, hub);
  // Only client 1's link is slower; client 0 keeps the hub's 50 ms.
  sim().hub().setLatency(sim().link(1), 0.12);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  Notes expected;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, i));
    expected.push_back("1:" + std::to_string(i));
    // One message per step puts several in flight at once, which gives them a chance to change
    // places.
    sim().step();
  }
  // The last message needs about 50 ms to the hub and 120 ms onwards, well within this time.
  settle(0.5);
  EXPECT_EQ(notes(1), expected);
  // 120 ms each way on its link, and whole frames.
  EXPECT_NEAR(client(1).roundTripTime(), 240, 20);
  // The hub's 50 ms each way make 100; the margin allows for whole frames.
  EXPECT_NEAR(client(0).roundTripTime(), 100, 20);
}

TEST_F(BufferedMessages, DropFilterLosesChosenMessagesForChosenReceivers) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  // Set after everyone has joined, so the join traffic is not filtered. The query holds actor
  // numbers: receiver 3 is client 2.
  sim().hub().setDropFilter([](const DropQuery& q) { return q.receiver == 3 && q.sender == 1; });
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 9));
  settle();
  EXPECT_EQ(notes(1), (Notes{"1:9"}));
  EXPECT_TRUE(notes(2).empty());
  // One message lost for one receiver counts once; the copy for client 1 went through.
  EXPECT_EQ(sim().hub().droppedCount(), 1u);
}

class MasterClient : public RoomFixture {};

TEST_F(MasterClient, PassesToLowestActorWithSceneViewsAndTheirSync) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  ASSERT_TRUE(client(0).isMasterClient());
  client(0).loadLevel(1);  // the arena, with the cart on scene view 2
  // Waits only for client 2; the settling after it gives client 1 time to load the arena too.
  ASSERT_TRUE(sim().runUntil([&] { return sim().world(2).sceneIndex() == 1; }, 2.0));
  settle();
  auto cart = [&](int i) { return sim().world(i).find("Cart"); };
  // Nobody claimed the cart: a view placed in the scene belongs to whoever is master.
  EXPECT_TRUE(cart(0)->getComponent<NetworkView>()->isMine());
  EXPECT_FALSE(cart(1)->getComponent<NetworkView>()->isMine());

  client(0).leaveRoom();
  // Actors 2 and 3 remain, so the lowest is 2. The change is read on client 2, which has to learn
  // it from the service.
  ASSERT_TRUE(sim().runUntil([&] { return client(2).masterActor() == 2; }, 2.0));
  EXPECT_TRUE(client(1).isMasterClient());
  EXPECT_TRUE(events(1).saw("master:2"));
  EXPECT_TRUE(events(2).saw("master:2"));
  EXPECT_TRUE(cart(1)->getComponent<NetworkView>()->isMine());

  // The new master's cart position reaches the others, smoothed there.
  cart(1)->transform().setLocalPosition({3.0f, 0.0f, 1.0f});
  // The receiver glides towards the new position, so the test waits until it is within a
  // thousandth instead of expecting an exact match at a given time.
  ASSERT_TRUE(
      sim().runUntil([&] { return glm::length(cart(2)->transform().localPosition() - Vec3(3, 0, 1)) < 1e-3f; }, 2.0));
}

TEST_F(MasterClient, OnlyTheMasterChangesRoomPropertiesAndFlags) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r", {.initialProperties = {{"GameMode", 0}}}));
  // The client refuses these itself and returns false, so the service's own check has to be tested
  // separately.
  EXPECT_FALSE(client(1).setRoomProperties({{"GameMode", 3}}));
  EXPECT_FALSE(client(1).setRoomOpen(false));
  // A client that skips its own check is refused by the service.
  Request forged;
  forged.type = RequestType::SetRoomProperties;
  forged.roomProps = {{"GameMode", std::int32_t{4}}};
  // Speaks as client 1's connection, so the service sees actor 2 asking and sends its refusal
  // there.
  sim().hub().service("eu").handle(sim().link(1) + 1, forged, sim().time());
  forged.type = RequestType::SetRoomFlags;
  forged.open = false;
  sim().hub().service("eu").handle(sim().link(1) + 1, forged, sim().time());
  settle();
  // The fallback of -1 tells a missing key from the initial value 0.
  EXPECT_EQ(propertyInt(client(0).roomProperties(), "GameMode", -1), 0);
  EXPECT_TRUE(client(0).roomOpen());
  EXPECT_TRUE(events(1).saw("error:only the master client sets room properties"));
  EXPECT_TRUE(events(1).saw("error:only the master client opens or hides the room"));

  // The same kind of change from the master goes through, so the refusals above depend on who
  // asks.
  ASSERT_TRUE(client(0).setRoomProperties({{"GameMode", 3}}));
  settle();
  EXPECT_EQ(propertyInt(client(1).roomProperties(), "GameMode", -1), 3);
}

class NetworkObjects : public RoomFixture {};

TEST_F(NetworkObjects, SpawnReachesEveryClientAndLateJoinersWithOwnerAndViewIds) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  auto made = client(1).instantiate("Test/Hero", {1, 2, 3}, kIdentityRotation);
  ASSERT_TRUE(made.ok()) << made.error();
  auto* view = made.value()->getComponent<NetworkView>();
  // Actor 2's first id: 2 * 1000 + 1.
  EXPECT_EQ(view->viewId(), 2001);
  EXPECT_TRUE(view->isMine());
  // Sent before the spawn has reached anyone. The note can only be recorded if the object arrives
  // ahead of it.
  ASSERT_TRUE(view->rpc("Note", MessageTarget::OthersBuffered, 42));
  const int late = addLateClient();
  ASSERT_TRUE(sim().join(late, "r"));
  settle();
  // Client 0 was in the room for the spawn and the note, while the late client gets both from the
  // buffer. The outcome must be the same.
  for (int i : {0, late}) {
    NetworkView* copy = client(i).findView(2001);
    ASSERT_NE(copy, nullptr) << "client " << i;
    EXPECT_FALSE(copy->isMine());
    EXPECT_EQ(copy->ownerActor(), 2);
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NE(client(i).findView(2002), nullptr);  // the child's view
    EXPECT_EQ(copy->gameObject().getComponent<MessageLog>()->notes, (Notes{"2:42"}));
  }
  // An id in actor 2's range that was not given out finds nothing.
  EXPECT_EQ(client(0).findView(2099), nullptr);
}

TEST_F(NetworkObjects, LeavingPlayersObjectsVanishEverywhereAndLeaveNoBuffer) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  ASSERT_TRUE(client(2).instantiate("Test/Hero", {}, kIdentityRotation).ok());
  settle();
  ASSERT_NE(client(0).findView(3001), nullptr);
  // Leaves without keeping the place, so the player's objects go at once.
  client(2).leaveRoom();
  settle();
  EXPECT_EQ(client(0).findView(3001), nullptr);
  EXPECT_EQ(client(1).findView(3001), nullptr);
  EXPECT_EQ(sim().world(2).find("Hero"), nullptr);  // the leaver's own copy too
  // The spawn must go from the buffer as well, or a later joiner would be given an object without
  // an owner.
  EXPECT_TRUE(sim().hub().service("eu").room("r")->buffered().empty());
}

// Only the owner or the master removes an object for everyone (and for later joiners);
// anyone else's destroy removes its own copy, and the same request forged on the wire is
// refused by the room.
TEST_F(NetworkObjects, OnlyTheOwnerOrTheMasterDestroysForEveryone) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  RoomService& service = sim().hub().service("eu");
  struct Case {
    const char* who;
    int by;
    bool onTheWire;
    bool everywhere;
  };
  // The object belongs to client 1 in each case. The last two differ in the path: a client's own
  // call removes its local copy, while a request on the wire touches no client directly.
  const Case cases[] = {{"the master", 0, false, true},
                        {"the owner", 1, false, true},
                        {"a third client", 2, false, false},
                        {"a third client on the wire", 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // The id is read from each new spawn, so the test doesn't depend on how ids are handed out
    // again.
    const int view =
        client(1).instantiate("Test/Hero", {}, kIdentityRotation).value()->getComponent<NetworkView>()->viewId();
    settle();
    if (c.onTheWire) {
      Request q;
      q.type = RequestType::Destroy;
      q.firstViewId = view;
      service.handle(sim().link(c.by) + 1, q, sim().time());
    } else {
      ASSERT_TRUE(client(c.by).destroy(client(c.by).findView(view)->gameObject()));
    }
    settle();
    for (int i = 0; i < 3; ++i) {
      // For the third client's own call, only i == 2 is true: clients 0 and 1 keep their copies.
      // For the forged request it is false for all three.
      const bool gone = c.everywhere || (i == c.by && !c.onTheWire);
      EXPECT_EQ(client(i).findView(view) == nullptr, gone) << "client " << i;
    }
    // The room's record must agree with the clients, since later joiners are given objects from
    // it.
    EXPECT_EQ(service.room("r")->objectCount() == 0, c.everywhere);
    if (c.onTheWire) {
      EXPECT_TRUE(events(2).saw("error:only the owner or the master destroys the object of views " +
                                std::to_string(view) + ".."));
    }
    // The object is already gone for everyone, so nothing is left to clear.
    if (c.everywhere) continue;
    // Cleared for the next case.
    ASSERT_TRUE(client(1).destroy(client(1).findView(view)->gameObject()));
    settle();
  }
  // Joins after all the cases; an object wrongly kept by the room would be replayed to it.
  const int late = addLateClient();
  ASSERT_TRUE(sim().join(late, "r"));
  settle();
  EXPECT_EQ(service.room("r")->objectCount(), 0u);
  EXPECT_EQ(client(late).findView(2001), nullptr);
}

TEST_F(NetworkObjects, SyncSwitchedOffStopsPositionUpdates) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  GameObject* hero = client(0).instantiate("Test/Hero", {}, kIdentityRotation).value();
  hero->getComponent<NetworkView>()->setObservedValue(0, 0.5f);
  settle();
  NetworkView* copy = client(1).findView(1001);
  ASSERT_NE(copy, nullptr);
  // Shows that updates do arrive first, so the missing movement below is due to the switch.
  EXPECT_FLOAT_EQ(copy->observedValue(0), 0.5f);
  // Switched off before the move, so the new position has no chance to be sent.
  hero->getComponent<NetworkView>()->setSynchronize(false);
  hero->transform().setLocalPosition({5, 0, 0});
  settle(0.5);
  // The copy stays exactly where it was spawned.
  EXPECT_EQ(copy->transform().localPosition(), Vec3(0.0f));
}

TEST_F(NetworkObjects, ForgedViewIdsAndForeignSyncAreRefused) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  RoomService& service = sim().hub().service("eu");
  const ConnectionId second = sim().link(1) + 1;
  struct Case {
    int first;
    int count;
  };
  // Subtracting 2000 from the smallest int would overflow, as would adding 16 to the largest minus
  // 15, so the range check must not rely on such sums.
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  // Actor 1's range; ids whose offset from actor 2's range would overflow; the range's own
  // id 0; a run past its end.
  for (const Case& c : {Case{1001, 2}, Case{kMin, 1}, Case{kMin + 1, 16}, Case{kMax, 1}, Case{kMax - 15, 16},
                        Case{2000, 1}, Case{2990, 16}}) {
    // Goes past the client, which picks its own ids. The run of 16 from 2990 would end at 3005,
    // inside actor 3's range.
    Request q;
    q.type = RequestType::Instantiate;
    q.path = "Test/Hero";
    q.firstViewId = c.first;
    q.viewCount = c.count;
    service.handle(second, q, sim().time());
    settle();
    // The text contains the first id, which differs in each case, so an earlier refusal cannot
    // satisfy this check.
    EXPECT_TRUE(events(1).saw("error:view ids " + std::to_string(c.first) + ".. are not in the range of actor 2"))
        << c.first;
  }
  Request q;
  q.type = RequestType::Sync;
  q.sync = {SyncEntry{.viewId = 2}};  // a scene view, but actor 2 is not the master
  service.handle(second, q, sim().time());
  settle();
  // None of the refused spawns left an object behind in the room.
  EXPECT_EQ(service.room("r")->objectCount(), 0u);
  EXPECT_TRUE(events(1).saw("error:1 synchronised views are not owned by actor 2"));
}

class Rooms : public RoomFixture {};

TEST_F(Rooms, JoinFailuresCarryTheServiceText) {
  start(3);
  // One place, taken by client 0, makes the room full for anyone else.
  ASSERT_TRUE(sim().connectAllToRoom("full", {.maxPlayers = 1}, 1));
  // The remaining clients must be connected before they can create or join a room.
  ASSERT_TRUE(sim().connectAll());
  ASSERT_TRUE(client(1).createRoom("closed", {.open = false}));
  settle();
  struct Case {
    std::string room;
    std::string call;
  };
  for (const Case& c : {Case{"missing", "joinFailed:Room not found"}, Case{"full", "joinFailed:Room is full"},
                        Case{"closed", "joinFailed:Room is closed"}}) {
    // True means only that the request went out. The refusal arrives later through the listener.
    ASSERT_TRUE(client(2).joinRoom(c.room));
    settle();
    EXPECT_TRUE(events(2).saw(c.call)) << c.room;
    EXPECT_FALSE(client(2).inRoom());
  }
  // Creating a room under a taken name fails through a different callback from joining.
  ASSERT_TRUE(client(2).createRoom("full", {}));
  settle();
  EXPECT_TRUE(events(2).saw("createFailed:A room with this name already exists"));
}

TEST_F(Rooms, RejoinWithinTimeToLiveKeepsTheActorNumberAndActorsAreNeverReused) {
  start(3);
  ASSERT_TRUE(sim().connectAllToRoom("r", {.playerTtlMs = 2000}));
  client(1).leaveRoom(true);
  // Far less than the two seconds for which the place is kept.
  settle();
  EXPECT_TRUE(events(0).saw("leftPlayer:2:inactive"));
  ASSERT_TRUE(sim().join(1, "r"));
  EXPECT_EQ(client(1).localActor(), 2);
  EXPECT_TRUE(events(0).saw("entered:2"));

  client(2).leaveRoom(true);
  // Longer than the two seconds, so actor 3's place has lapsed when the client returns.
  settle(2.5);  // the place is given up
  ASSERT_TRUE(sim().join(2, "r"));
  // Numbers 1 to 3 have been used, so the returning client gets 4 instead of its old 3.
  EXPECT_EQ(client(2).localActor(), 4);
  // Actors 1, 2 and 4; the lapsed place is not counted.
  EXPECT_EQ(client(0).roomPlayerCount(), 3);
}

TEST_F(Rooms, PropertyCallbacksCarryOnlyChangedKeys) {
  start(2);
  ASSERT_TRUE(client(0).setLocalPlayerProperties({{"PlayerHero", 4}}));  // travels with the join
  ASSERT_TRUE(sim().connectAllToRoom("r", {.initialProperties = {{"GameMode", 1}}}));
  // player() takes an actor number, so this is client 0 as seen by client 1.
  EXPECT_EQ(propertyInt(client(1).player(1)->props, "PlayerHero", -1), 4);
  // The hero is sent again with the same value and must not be reported as a change, nor must the
  // game mode below.
  ASSERT_TRUE(client(0).setLocalPlayerProperties({{"PlayerHero", 4}, {"IsPlayerReady", true}, {"PlayerTeam", 3}}));
  ASSERT_TRUE(client(0).setRoomProperties({{"GameMode", 1}, {"AutoMatching", false}}));
  settle();
  for (int i = 0; i < 2; ++i) {
    // Both clients are told, including the one that made the changes. Values present at the join
    // are not reported as changes.
    ASSERT_EQ(events(i).changes.size(), 2u) << i;
    EXPECT_EQ(events(i).changes[0], (Properties{{"IsPlayerReady", true}, {"PlayerTeam", 3}}));
    EXPECT_EQ(events(i).changes[1], (Properties{{"AutoMatching", false}}));
  }
  // An update merges into the existing properties: the key left out of the callback is still
  // there.
  EXPECT_EQ(propertyInt(client(1).player(1)->props, "PlayerHero", -1), 4);
}

TEST_F(Rooms, PlayerPropertiesOfAnotherActorAreRefused) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  Request forged;
  forged.type = RequestType::SetPlayerProperties;
  forged.actor = 1;  // actor 2 speaking as actor 1
  forged.playerProps = {{"IsPlayerReady", true}};
  sim().hub().service("eu").handle(sim().link(1) + 1, forged, sim().time());
  settle();
  // Neither the value nor a callback reaches the player being impersonated; only the sender hears
  // of the refusal.
  EXPECT_FALSE(client(0).localPlayer().props.count("IsPlayerReady"));
  EXPECT_FALSE(events(0).saw("playerProps:1"));
  EXPECT_TRUE(events(1).saw("error:actor 2 may set only its own properties, not those of actor 1"));
}

TEST_F(Rooms, ReceiverLearnsTheTrueSenderAndServiceTime) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  MessageInfo seen;
  // Takes the raw arguments, so the call without any is accepted. It writes to seen, which must
  // outlive the settling below.
  channel(1).setHandler(channel(1), "Who", [&](std::span<const NetArg>, const MessageInfo& i) { seen = i; });
  settle(1.0);
  ASSERT_TRUE(channel(0).rpc("Who", MessageTarget::Others));
  // Read before time moves on, so it is the moment of sending.
  const double sentAt = client(0).serverTime();
  settle();
  EXPECT_EQ(seen.sender, 1);
  // The view is the receiver's own object, not the sender's view with the same id.
  EXPECT_EQ(seen.view, &channel(1));
  EXPECT_NEAR(seen.sentServerTime, sentAt, 0.05);
}

TEST_F(Rooms, MessagesWithWrongArgumentsAreDropped) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  // The send succeeds although the type is wrong: the arguments are checked against the handler
  // where the message arrives.
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 1.5f));
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 1, 2));
  // A correct message last shows that the handler still works after the two dropped ones.
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::Others, 3));
  settle();
  EXPECT_EQ(notes(1), (Notes{"1:3"}));
}

class Scenes : public RoomFixture {};

TEST_F(Scenes, FollowersLoadTheMastersSceneAndMessagesWaitForIt) {
  HubOptions hub;
  hub.latencySeconds = 0.03;
  start(3, hub);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  client(0).loadLevel(1);
  sim().step();
  sim().step();  // the master is in the arena; the others have not heard yet
  ASSERT_EQ(sim().world(0).sceneIndex(), 1);
  // Reaches clients still in the home scene, whose "Channel" has the same view id. Delivered too
  // early, it would land in a log that is lost with that scene.
  ASSERT_TRUE(channel(0).rpc("Note", MessageTarget::OthersBuffered, 11));
  ASSERT_TRUE(sim().runUntil([&] { return sim().world(2).sceneIndex() == 1; }, 2.0));
  settle();
  // Read from the arena's log, so the message was held until the scene had loaded.
  EXPECT_EQ(notes(1), (Notes{"1:11"}));
  EXPECT_EQ(notes(2), (Notes{"1:11"}));
  // A late joiner follows the room's scene and then gets the arena's buffer.
  const int late = addLateClient();
  ASSERT_TRUE(sim().join(late, "r"));
  settle();
  EXPECT_EQ(sim().world(late).sceneIndex(), 1);
  EXPECT_EQ(notes(late), (Notes{"1:11"}));
}

TEST_F(Scenes, NonMasterCannotMoveTheRoom) {
  start(2);
  ASSERT_TRUE(sim().connectAllToRoom("r"));
  client(1).loadLevel(1);  // loads only here
  settle();
  EXPECT_EQ(sim().world(1).sceneIndex(), 1);
  // Scene following is on here as well, so a request accepted from client 1 would have moved this
  // client.
  EXPECT_EQ(sim().world(0).sceneIndex(), 0);
}

class Connection : public RoomFixture {};

TEST_F(Connection, RegionsAndDisconnects) {
  start(2);
  // An unknown region is refused at once, and the client can still connect elsewhere.
  EXPECT_FALSE(client(0).connectToRegion("nowhere"));
  ASSERT_TRUE(client(0).connectToRegion("asia"));
  ASSERT_TRUE(client(1).connectToBestRegion());
  settle();
  EXPECT_EQ(client(0).currentRegion(), "asia");
  EXPECT_EQ(client(1).currentRegion(), "eu");
  EXPECT_TRUE(client(1).connectToBestRegion());  // nothing once connected
  EXPECT_TRUE(events(0).saw("connected"));

  client(0).disconnect();
  // One client closes its connection itself and the other has its link cut from outside; both must
  // get the same callback.
  sim().hub().breakLink(sim().link(1));
  settle();
  EXPECT_FALSE(client(0).isConnected());
  EXPECT_TRUE(events(0).saw("disconnected"));
  EXPECT_TRUE(events(1).saw("disconnected"));
  EXPECT_TRUE(client(0).currentRegion().empty());
}

// Keeps what the client sends; answers nothing.
class SentRecorder final : public ClientTransport {
 public:
  // Keeps a reference, so the test can read the requests after the transport has been handed to
  // the client.
  explicit SentRecorder(std::vector<std::vector<std::uint8_t>>& sent) : sent_(sent) {}
  Status open(std::string_view) override {
    open_ = true;
    return Status::success();
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  std::string bestRegion() const override { return "eu"; }
  // Copies the bytes, so they don't depend on the caller's buffer.
  void send(std::span<const std::uint8_t> request) override { sent_.emplace_back(request.begin(), request.end()); }
  void poll(const EventHandler&) override {}

 private:
  std::vector<std::vector<std::uint8_t>>& sent_;
  bool open_ = false;
};

TEST(ConnectRequest, CarriesTheAccountIdOrARandomOneButNeverTheDeviceId) {
  std::vector<std::string> randomIds;
  // Two rounds without an account give two random ids to compare; the third has an id of its own.
  for (const std::string given : {"", "", "account-7"}) {
    SCOPED_TRACE("user id '" + given + "'");
    World world;
    std::vector<std::vector<std::uint8_t>> sent;
    RealtimeSettings settings;
    settings.userId = given;
    RealtimeClient& net = RealtimeClient::addTo(world, std::make_unique<SentRecorder>(sent), settings);
    ASSERT_TRUE(net.connectToRegion("eu"));
    // Opening the connection sends one request and nothing ahead of it, so sent[0] is the connect
    // request.
    ASSERT_EQ(sent.size(), 1u);
    Request connect;
    ASSERT_TRUE(decodeRequest(sent[0], connect));
    EXPECT_EQ(connect.type, RequestType::Connect);
    EXPECT_NE(connect.userId, world.deviceId());
    if (given.empty()) {
      EXPECT_EQ(connect.userId.size(), 36u);
      // Stored as a string, because the recorded bytes end with this round and the ids are
      // compared after the loop.
      randomIds.emplace_back(connect.userId);
    } else {
      EXPECT_EQ(connect.userId, given);
    }
  }
  EXPECT_NE(randomIds[0], randomIds[1]);
}

class Offline : public RoomFixture {};

TEST_F(Offline, OneLocalRoomWhereAllAndAllBufferedComeBack) {
  start(1);
  client(0).setOfflineMode(true);
  EXPECT_TRUE(client(0).isConnected());
  EXPECT_TRUE(client(0).inRoom());
  EXPECT_EQ(client(0).localActor(), 1);
  EXPECT_TRUE(client(0).isMasterClient());
  EXPECT_TRUE(events(0).saw("connected"));
  // The client is in its room as soon as the mode is set, without a joined callback, so code that
  // waits for one would not run here.
  EXPECT_FALSE(events(0).saw("joined"));
  for (MessageTarget t :
       {MessageTarget::Others, MessageTarget::All, MessageTarget::AllBuffered, MessageTarget::OthersBuffered}) {
    // The value is again the target's number, sent in another order.
    ASSERT_TRUE(channel(0).rpc("Note", t, static_cast<int>(t)));
  }
  auto made = client(0).instantiate("Test/Hero", {}, kIdentityRotation);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made.value()->getComponent<NetworkView>()->isMine());
  settle();
  // Only All (0) and AllBuffered (2) return to the sender; with nobody else present, the other two
  // reach no one.
  EXPECT_EQ(notes(0), (Notes{"1:0", "1:2"}));
  EXPECT_EQ(sim().hub().deliveredCount(), 0u);  // nothing left the process

  client(0).setOfflineMode(false);
  // Switching the mode off gives up the local room and the actor number with it.
  EXPECT_FALSE(client(0).inRoom());
  EXPECT_EQ(client(0).localActor(), kNoActor);
}

}  // namespace
}  // namespace skirmish::test
