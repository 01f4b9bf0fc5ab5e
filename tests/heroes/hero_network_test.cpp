/*
 * Runs whole hero matches with several simulated clients in one room and checks that their
 * separate copies of the heroes agree. A fixture brings the room to a running battle in a fixed
 * order: the clients meet, RunState choices are written, the match starts, the countdown is cut
 * and the rosters are waited for. A test then acts on one client's copy, usually the owner's,
 * steps the shared simulation so messages can travel, and compares what the clients hold. Damage
 * is driven through real trigger zones moved onto a target, so physics and ownership rules take
 * part.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <cmath>
#include <limits>

#include "bots/ai_controller_base.h"
#include "heroes/cage_controller.h"
#include "heroes/classes/spy_controller.h"
#include "heroes/damage.h"
#include "heroes/damage_receiver.h"
#include "heroes/hero_controller.h"
#include "match/arena_messages.h"
#include "platform/physics.h"
#include "platform/realtime/network_view.h"
#include "platform/realtime/realtime_client.h"
#include "platform/render/mesh_materials.h"
#include "tests/heroes/hero_room.h"

namespace skirmish {
namespace {

using test::arena;
using test::heroOf;

// Clients present from the start, which are indices 0 and 1. A test that adds a joiner gets a
// higher index back, so loops up to this constant leave the joiner out and such tests count to
// late instead.
constexpr int kNetworkClients = 2;
constexpr int kHeroes = 10;  // two players and eight bots

// A missing arena counts as not started, so this can be polled while scenes are still loading.
// Each client keeps its own startedGame flag, and the master's start reaches the others by
// message, so one flag alone would not do.
bool battleOnEverywhere(test::RoomMatch& match, int clients) {
  for (int i = 0; i < clients; ++i) {
    const ArenaManager* a = ArenaManager::instan(match.world(i));
    if (a == nullptr || !a->startedGame) return false;
  }
  return true;
}

// A hit zone as a shot makes it: a "Bullet" trigger carrying the attacker, out of the way.
GameObject& shotZone(World& world, Character& attacker, float damage) {
  // The zone is created in this one world, so the caller chooses which client's physics meets it.
  GameObject& zone = world.createObject("Shot");
  zone.setTag("Bullet");
  zone.transform().setPosition(Vec3(0.0f, 200.0f, 0.0f));
  auto& box = zone.addComponent<BoxCollider>();
  box.setSize(Vec3(0.4f));
  box.setTrigger(true);
  auto& d = zone.addComponent<Damage>();
  d.damage = damage;
  // The attacker has to be the copy living in the same world as the zone. Callers get it with
  // heroOf on the world they pass in.
  d.SetAttacker(attacker);
  return zone;
}

// A team fight with client 0 as master and bots filling the teams. When SetUp is done the battle
// runs on both clients and each holds at least kHeroes heroes.
class HeroesInRoom : public ::testing::Test {
 protected:
  explicit HeroesInRoom(int matchSeconds = 60)
      : match({.clients = kNetworkClients, .mode = 0, .matchTime = matchSeconds}) {}

  void SetUp() override {
    // A fatal failure in SetUp makes the test framework skip the test body, so the bodies can use
    // the rosters without repeating these checks.
    ASSERT_TRUE(match.meet());
    // Written before the start and on client 0 alone. The late-joiner test expects to read these
    // same two strings from player 0's hero on a client that was not there yet.
    RunState* gm = RunState::instan(match.world(0));
    gm->user.helmet = "Crown";
    gm->user.misc = "Scarf";
    match.start();
    // This only shortens the countdown on the master. The wait below is what sees the start arrive
    // on client 1.
    ASSERT_TRUE(test::startBattleSoon(match));
    ASSERT_TRUE(match.sim().runUntil(
        [&] {
          return test::rosterComplete(match, kNetworkClients, kHeroes) && battleOnEverywhere(match, kNetworkClients);
        },
        90.0));
    // Gives messages still on their way time to land before a test reads its starting values.
    match.sim().runFor(0.5);
  }

  // Moves the object onto `target` for a few frames, so the physics meets them there.
  void holdAt(GameObject& object, const std::function<Vec3()>& target, int frames = 10) {
    // The target is asked again before each step because a hero may move between frames. A
    // position read once could leave the object behind.
    for (int i = 0; i < frames; ++i) {
      object.transform().setPosition(target());
      match.sim().step();
    }
  }

  // Looks the hero up afresh on each call and does not check for null, so the hero must exist on
  // that client.
  float healthOn(int client, PlayerId id) { return heroOf(match.world(client), id)->healthController->currentHealth; }

  test::RoomMatch match;
};

// Short enough that a death half-way through outlasts the match.
class ShortMatch : public HeroesInRoom {
 protected:
  // With 24 seconds, the half-way mark that the respawn test waits for is at 12.
  ShortMatch() : HeroesInRoom(24) {}
};

// The same 30-point zone is tried twice, first in the master's world and then in the world of
// client 1, who owns the victim. Only the second may count, and its result must reach both
// clients.
TEST_F(HeroesInRoom, AHitZoneHurtsOnlyWhereTheVictimIsOwnedAndTheOthersFollow) {
  const PlayerId victim = 1;  // client 1's player
  const PlayerId enemy = test::firstOnTeam(match.world(0), heroOf(match.world(0), victim)->enemyTeam);
  ASSERT_NE(enemy, kNoPlayer);
  // Read on client 0 but used as the baseline for both clients. The check on client 1 after the
  // first zone also confirms that the copies started out equal.
  const float full = healthOn(0, victim);
  auto receiverOf = [&](int client) {
    // The client index is captured by value because this inner lambda is called by holdAt after
    // the outer one has returned and its parameter is gone.
    return [&, client] { return heroOf(match.world(client), victim)->takeDamage->transform().position(); };
  };
  GameObject& onMaster = shotZone(match.world(0), *heroOf(match.world(0), enemy), 30.0f);
  holdAt(onMaster, receiverOf(0));
  match.sim().runFor(0.5);
  EXPECT_EQ(healthOn(0, victim), full) << "the master's copy has no live receiver";
  EXPECT_EQ(healthOn(1, victim), full);
  GameObject& onOwner = shotZone(match.world(1), *heroOf(match.world(1), enemy), 30.0f);
  holdAt(onOwner, receiverOf(1));
  match.sim().runFor(0.5);
  for (int i = 0; i < kNetworkClients; ++i) {
    // The zone stays on the victim for ten frames, so damage counted per frame could take up to
    // 300. Exactly 30 shows that one zone hits once.
    EXPECT_FLOAT_EQ(healthOn(i, victim), full - 30.0f) << "client " << i << ": one hit, counted once";
    // The attacker's score has to agree too: 30 on both clients, not 60 from two copies each
    // adding the hit.
    EXPECT_FLOAT_EQ(MatchRoster::instance(match.world(i))->record(enemy)->damage, 30.0f) << "client " << i;
  }
}

TEST_F(HeroesInRoom, ALateJoinerLearnsEveryHerosIdentityColoursAndCosmetics) {
  // The new index follows the two existing ones, so late + 1 is the number of clients to wait for.
  const int late = match.sim().addClient();
  addClientSystems(match.world(late));
  match.sim().client(late).setAutomaticallySyncScene(true);
  // Mode 0 and 60 seconds repeat the fixture's own settings. The client systems, scene syncing and
  // this preparation all come before the join.
  test::prepareMatch(match.world(late), match.actors(), 0, 60);
  ASSERT_TRUE(match.sim().join(late, "match"));
  // rosterComplete checks for at least this many heroes, so it may return before the joiner's own
  // hero is everywhere. The extra second after it covers the rest.
  ASSERT_TRUE(match.sim().runUntil([&] { return test::rosterComplete(match, late + 1, kHeroes); }, 60.0));
  match.sim().runFor(1.0);
  // The master's roster is the reference. Walking the joiner's own list instead would not reveal a
  // hero it never received.
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    const Character* there = e.character();
    const Character* here = heroOf(match.world(late), e.playerID());
    ASSERT_NE(here, nullptr) << "player " << e.playerID();
    EXPECT_EQ(here->characterName, there->characterName);
    EXPECT_EQ(here->team, there->team);
    EXPECT_EQ(here->skinned->materials(), there->skinned->materials()) << here->characterName;
  }
  const HeroController* worn = heroOf(match.world(late), 0)->characterController.get();
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->helmet(), "Crown");
  EXPECT_EQ(worn->misc(), "Scarf");
  // Bots are bound there too, through the buffered RPC_SetParent.
  int bots = 0;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    if (!e.character()->isBot) continue;
    ++bots;
    const Character* here = heroOf(match.world(late), e.playerID());
    EXPECT_TRUE(here->isBot) << here->characterName;
    const Transform* parent = here->transform().parent();
    const AIControllerBase* controller =
        parent != nullptr ? parent->gameObject().getComponent<AIControllerBase>() : nullptr;
    ASSERT_NE(controller, nullptr) << here->characterName << " hangs under its bot controller";
    const auto& slots = arena(match.world(late)).aIInteams.at(static_cast<std::size_t>(here->team)).aIControllerBases;
    // Compares object identity, so the slot must hold the very controller the hero hangs under in
    // the joiner's world, not merely some controller.
    EXPECT_TRUE(std::any_of(slots.begin(), slots.end(), [&](const Ref<Component>& s) { return s.get() == controller; }))
        << here->characterName << " fills its slot";
  }
  // Ten heroes less two players gives eight bots. Without this count the loop above would also
  // pass if no hero were marked as a bot.
  EXPECT_EQ(bots, kHeroes - kNetworkClients);
}

// Actor numbers are never reused: once players have come and gone, a joiner's actor passes
// 10, and his hero takes an id of its own range on every client, clear of the bomb
// carrier's and the bots' (actor 23's actor - 1 is a bot's id in this room).
TEST_F(HeroesInRoom, AJoinerPastActorTenTakesAnIdOfItsOwnRange) {
  constexpr int kJoiner = 23;
  // Twenty clients join and leave as actors 3 to 22, so the next one to join becomes actor 23.
  for (int actor = kNetworkClients + 1; actor < kJoiner; ++actor) {
    const int passing = match.sim().addClient();
    ASSERT_TRUE(match.sim().join(passing, "match"));
    match.sim().client(passing).leaveRoom();
    match.sim().runFor(0.1);
  }
  const int late = match.sim().addClient();
  addClientSystems(match.world(late));
  match.sim().client(late).setAutomaticallySyncScene(true);
  // Lists just the actors still expected in the room. The twenty that passed through are gone and
  // would never finish loading.
  test::prepareMatch(match.world(late), {1, 2, kJoiner}, 0, 60);
  ASSERT_TRUE(match.sim().join(late, "match"));
  ASSERT_EQ(match.sim().client(late).localActor(), kJoiner);
  const PlayerId id = humanPlayerId(kJoiner);
  // Confirms the premise of the test: id 22 is already taken, so an id computed as actor - 1 would
  // collide here.
  ASSERT_NE(heroOf(match.world(0), kJoiner - 1), nullptr) << "a bot holds actor - 1";
  ASSERT_TRUE(match.sim().runUntil(
      [&] { return heroOf(match.world(0), id) != nullptr && heroOf(match.world(1), id) != nullptr; }, 30.0));
  // The clients with indices between 1 and late have left the room, so their worlds are not
  // examined.
  for (int i : {0, 1, late}) {
    // Ten heroes and the joiner make eleven. A clash of ids would leave the count short.
    EXPECT_EQ(MatchRoster::instance(match.world(i))->characters().size(), static_cast<std::size_t>(kHeroes + 1))
        << "client " << i;
  }
}

// A bot binding that finds no controller tells nobody: a copy would fill no slot.
TEST_F(HeroesInRoom, ABindingWithoutItsControllerIsNotAnnounced) {
  int heard = 0;
  Character* copy = heroOf(match.world(1), 0);
  // The handler sits on client 1's copy of the hero, so it counts what actually arrives over the
  // network.
  copy->view->setHandler(*copy, "RPC_SetParent", [&](std::span<const NetArg>, const MessageInfo&) { ++heard; });
  Character* hero = heroOf(match.world(0), 0);
  // The last argument takes the place of a controller's view id, and no controller has this one,
  // so the lookup fails. The hero is a player's and must not end up marked as a bot.
  hero->SetParentAndSkin(0, hero->team, 424242);
  match.sim().runFor(0.5);
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(hero->isBot);
}

// What a copy of a hero shows; a message that must be dropped changes none of it.
struct CopyState {
  float health;
  bool dead;
  int respawnIn;
  Team team;
  PlayerId id;
  std::string name;
  bool isBot;
  int weapon;
  std::string helmet;
  std::string misc;
  // Number of heroes on that client, so a message that adds or removes one shows up even if hero 0
  // looks the same.
  std::size_t roster;
  // The defaulted comparison covers every field, including ones added later. Health is compared
  // exactly, which is right here because a dropped message must not touch it at all.
  bool operator==(const CopyState&) const = default;
};

// One row of the table: who sends, what is sent, and whether the send call itself should succeed.
struct BadMessage {
  std::string what;
  int from;  // the client whose copy of hero 0's view sends it
  // Receives the sending client's view and copy of hero 0, so a row can fill in true values, such
  // as his team, beside the one that is wrong.
  std::function<Status(NetworkView&, const Character&)> send;
  bool carried = true;  // false: the wire itself refuses it
};

// Hero 0 belongs to client 0. Rows sent from client 1 therefore test the ownership check, while
// rows sent from client 0 pass that check and test the values.
TEST_F(HeroesInRoom, SpoofedOrBadHeroMessagesChangeNothing) {
  // A real enemy id keeps the attacker argument valid, so a damage row can be refused only for the
  // sender or the amount it is about.
  const PlayerId enemy = test::firstOnTeam(match.world(0), heroOf(match.world(0), 0)->enemyTeam);
  int botView = 0;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    const Transform* parent = e.character()->isBot ? e.character()->transform().parent() : nullptr;
    // Keeps the first bot controller's view id; 0 means none has been found yet. The slot row
    // needs a real controller so that slot 99 is its only fault.
    if (parent != nullptr && botView == 0) botView = parent->gameObject().getComponent<NetworkView>()->viewId();
  }
  ASSERT_NE(botView, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<BadMessage> cases = {
      {"RPC_TakeDamage from a non-owner", 1,
       [&](NetworkView& v, const Character&) { return v.rpc("RPC_TakeDamage", MessageTarget::Others, 30.0f, enemy); }},
      {"NaN damage", 0,
       [&](NetworkView& v, const Character&) { return v.rpc("RPC_TakeDamage", MessageTarget::Others, nan, enemy); },
       false},
      {"negative damage", 0,
       [&](NetworkView& v, const Character&) { return v.rpc("RPC_TakeDamage", MessageTarget::Others, -30.0f, enemy); }},
      {"RPC_SetInfor with team 7", 0,
       [](NetworkView& v, const Character&) {
         // The id 0 is the hero's true one, which leaves the team as the bad value.
         return v.rpc("RPC_SetInfor", MessageTarget::Others, 7, std::string("Seven"), 0);
       }},
      {"RPC_SetInfor with another actor's id", 0,
       [](NetworkView& v, const Character& h) {
         // Id 1 is the player of client 1, so here the rightful owner of the view claims somebody
         // else's identity.
         return v.rpc("RPC_SetInfor", MessageTarget::Others, h.team, std::string("Thief"), 1);
       }},
      {"RPC_SetParent with slot 99", 0,
       [&](NetworkView& v, const Character& h) {
         return v.rpc("RPC_SetParent", MessageTarget::Others, 99, h.team, botView);
       }},
      {"RPC_SwitchWeapon 2", 0,
       [](NetworkView& v, const Character&) { return v.rpc("RPC_SwitchWeapon", MessageTarget::Others, 2); }},
      {"RPC_Death from a non-owner", 1,
       [&](NetworkView& v, const Character&) { return v.rpc("RPC_Death", MessageTarget::Others, enemy); }},
      {"RPC_StartWaitRespawn from a non-owner", 1,
       [](NetworkView& v, const Character&) { return v.rpc("RPC_StartWaitRespawn", MessageTarget::Others); }},
      {"RPC_SetInfor from a non-owner", 1,
       [](NetworkView& v, const Character& h) {
         // The id is client 1's own this time, but the view belongs to client 0, so it is the
         // sender that must be refused.
         return v.rpc("RPC_SetInfor", MessageTarget::Others, h.team, std::string("Thief"), 1);
       }},
      {"RPC_WereHelmet from a non-owner", 1,
       [](NetworkView& v, const Character&) {
         return v.rpc("RPC_WereHelmet", MessageTarget::Others, std::string("spy_top_hat"));
       }},
      {"RPC_WereMisc from a non-owner", 1,
       [](NetworkView& v, const Character&) {
         return v.rpc("RPC_WereMisc", MessageTarget::Others, std::string("spy_scarf"));
       }},
  };
  auto stateOn = [&](int client) {
    const Character* h = heroOf(match.world(client), 0);
    return CopyState{h->healthController->currentHealth,
                     h->death,
                     h->healthController->timeRespawn(),
                     h->team,
                     h->playerID,
                     h->characterName,
                     h->isBot,
                     h->characterController->currentWeapon,
                     h->characterController->helmet(),
                     h->characterController->misc(),
                     MatchRoster::instance(match.world(client))->characters().size()};
  };
  for (const BadMessage& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken again for each row, so a failure points at the message that caused it and not at an
    // earlier one.
    const CopyState before[kNetworkClients] = {stateOn(0), stateOn(1)};
    Character* sender = heroOf(match.world(c.from), 0);
    // Makes sure that rows meant to reach the receiver really went out. If a send failed quietly,
    // unchanged state would prove nothing. The NaN row is the opposite case and must fail at this
    // call.
    ASSERT_EQ(static_cast<bool>(c.send(*sender->view, *sender)), c.carried);
    match.sim().runFor(0.3);
    for (int i = 0; i < kNetworkClients; ++i) EXPECT_EQ(stateOn(i), before[i]) << "client " << i;
    EXPECT_EQ(heroOf(match.world(1), 0)->characterName, heroOf(match.world(0), 0)->characterName);
  }
}

// No friendly fire and no self-damage, through the hit zones shots make.
TEST_F(HeroesInRoom, AZoneOfATeammateOrOfTheVictimItselfHurtsNobody) {
  const PlayerId victim = 1;  // client 1's player
  // The victim is excluded, as the search could otherwise return him as his own teammate.
  const PlayerId mate = test::firstOnTeam(match.world(1), heroOf(match.world(1), victim)->team, victim);
  ASSERT_NE(mate, kNoPlayer);
  const float full = healthOn(1, victim);
  auto atReceiver = [&] { return heroOf(match.world(1), victim)->takeDamage->transform().position(); };
  for (const PlayerId attacker : {mate, victim}) {
    SCOPED_TRACE("a zone of player " + std::to_string(attacker));
    // Placed in the world of the victim's owner, where an enemy's zone would hurt him. Full health
    // therefore comes from the attacker's team, not from the ownership rule.
    GameObject& zone = shotZone(match.world(1), *heroOf(match.world(1), attacker), 30.0f);
    holdAt(zone, atReceiver);
    // Removes the teammate's zone before the next pass, so that pass tests the victim's own zone
    // alone.
    match.world(1).destroy(zone);
    match.sim().runFor(0.5);
    for (int i = 0; i < kNetworkClients; ++i) {
      EXPECT_EQ(healthOn(i, victim), full) << "client " << i;
      // The attacker must not be credited either, even when the victim's health is untouched.
      EXPECT_EQ(MatchRoster::instance(match.world(i))->record(attacker)->damage, 0.0f) << "client " << i;
    }
  }
}

TEST_F(HeroesInRoom, ASecondHeroWithATakenPlayerIdGoesOnEveryClient) {
  RealtimeClient& net = match.sim().client(1);
  auto made = net.instantiate("Characters/General/Soldier", Vec3(0.0f, 1.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(made);
  Character* second = made.value()->getComponent<Character>();
  // The view id is saved as a number because the second hero is expected to be destroyed, after
  // which its pointer must not be used.
  const int view = second->view->viewId();
  const Character* first = heroOf(match.world(1), 1);
  // Player id 1 already belongs to client 1's first hero. Taking it again is what should remove
  // this newcomer from both clients.
  second->SetInfor(kTeamRed, "Double", 1);
  match.sim().runFor(1.0);
  for (int i = 0; i < kNetworkClients; ++i) {
    EXPECT_EQ(match.sim().client(i).findView(view), nullptr) << "client " << i;
    EXPECT_EQ(MatchRoster::instance(match.world(i))->characters().size(), static_cast<std::size_t>(kHeroes));
  }
  // Compares pointers, so the first hero must be the same object as before and not a replacement
  // with the same id.
  EXPECT_EQ(heroOf(match.world(1), 1), first);
}

// A faulty or hostile client that destroys another client's hero over the network removes
// nothing: the room refuses it, and the hero plays on everywhere.
TEST_F(HeroesInRoom, AClientDestroyingAnotherClientsHeroOverTheNetworkLeavesItAlive) {
  const Character* hero = heroOf(match.world(0), 0);
  Request q;
  q.type = RequestType::Destroy;
  q.firstViewId = hero->view->viewId();
  // The request is built by hand and given straight to the service, going around the client's own
  // destroy call. What is tested is the room's answer, not the client's.
  match.sim().hub().service("eu").handle(match.sim().link(1) + 1, q, match.sim().time());
  match.sim().runFor(0.5);
  for (int i = 0; i < kNetworkClients; ++i) {
    EXPECT_NE(heroOf(match.world(i), 0), nullptr) << "client " << i;
    // The roster and the network view are looked up separately, since a hero could vanish from one
    // and remain in the other.
    EXPECT_NE(match.sim().client(i).findView(q.firstViewId), nullptr) << "client " << i;
  }
}

// A shot of a player who has left hurts nobody, though it is still in flight.
TEST_F(HeroesInRoom, AHitFromAnAttackerWhoLeftHurtsNobody) {
  const PlayerId victim = 0;  // the master's player
  const PlayerId leaver = 1;
  // They must be enemies, or the friendly-fire rule alone would explain why nobody is hurt.
  ASSERT_NE(heroOf(match.world(0), leaver)->team, heroOf(match.world(0), victim)->team);
  // Made before the leaver goes, while his hero can still be named as attacker, and in the
  // master's world because the master owns the victim.
  GameObject& zone = shotZone(match.world(0), *heroOf(match.world(0), leaver), 30.0f);
  match.sim().client(1).leaveRoom();
  match.sim().runFor(0.5);
  ASSERT_EQ(heroOf(match.world(0), leaver), nullptr);
  const float full = healthOn(0, victim);
  holdAt(zone, [&] { return heroOf(match.world(0), victim)->takeDamage->transform().position(); });
  match.sim().runFor(0.5);
  EXPECT_EQ(healthOn(0, victim), full);
}

// The bot is moved in world 0 and the player in world 1, each where he is owned, so that the zone
// meets the copy that decides.
TEST_F(HeroesInRoom, TheKillZoneTakesPlayersAndSparesBots) {
  const PlayerId player = 1;
  PlayerId bot = kNoPlayer;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    if (e.character()->isBot && bot == kNoPlayer) bot = e.playerID();
  }
  ASSERT_NE(bot, kNoPlayer);
  auto inZone = [&] { return match.world(0).find("KillZone")->transform().position(); };
  Character* botHero = heroOf(match.world(0), bot);  // owned by the master
  holdAt(botHero->gameObject(), inZone);
  Character* playerHero = heroOf(match.world(1), player);
  for (int i = 0; i < 10; ++i) {
    playerHero->transform().setPosition(inZone());
    match.sim().step();
  }
  match.sim().runFor(0.5);
  for (int i = 0; i < kNetworkClients; ++i) {
    EXPECT_FALSE(heroOf(match.world(i), bot)->death) << "client " << i;
    EXPECT_TRUE(heroOf(match.world(i), player)->death) << "client " << i;
    const PlayerRecord* rec = MatchRoster::instance(match.world(i))->record(player);
    // He was held in the zone for ten frames, yet the death counts once, and dying there gives him
    // no kill.
    EXPECT_EQ(rec->deaths, 1);
    EXPECT_EQ(rec->kill, 0);
  }
}

// Hero 0 dies twice, early and half-way through, and the two waits are compared. The second is
// long enough to be still running when the match ends.
TEST_F(ShortMatch, TheRespawnWaitGrowsWithTheMatchClockAndStopsAtTheEnd) {
  Character* hero = heroOf(match.world(0), 0);
  HealthController& health = *hero->healthController;
  const PlayerId enemy = test::firstOnTeam(match.world(0), hero->enemyTeam);
  // Called on client 0's copy, which owns the hero and runs his countdown.
  health.Death(enemy);
  const double diedAt = match.sim().time();
  ASSERT_TRUE(match.sim().runUntil([&] { return !hero->death; }, 30.0));
  EXPECT_NEAR(match.sim().time() - diedAt, arena(match.world(0)).startTimeRespawn, 0.5) << "the wait at the start";
  const int early = arena(match.world(0)).startTimeRespawn;
  ASSERT_TRUE(match.sim().runUntil([&] { return arena(match.world(0)).currentTime >= 12.0f; }, 30.0));
  health.Death(enemy);
  EXPECT_GE(health.timeRespawn(), early + 6) << "half-way through, half of the growth is added";
  ASSERT_TRUE(match.sim().runUntil([&] { return arena(match.world(0)).endGame; }, 30.0));
  const int leftAtEnd = health.timeRespawn();
  // Some wait must be left at the end, or the checks after it would say nothing about a stopped
  // countdown.
  EXPECT_GT(leftAtEnd, 0);
  // Runs three seconds beyond the remaining wait. A countdown that kept going would have brought
  // him back by then.
  match.sim().runFor(static_cast<double>(leftAtEnd) + 3.0);
  for (int i = 0; i < kNetworkClients; ++i)
    EXPECT_TRUE(heroOf(match.world(i), 0)->death) << "client " << i << ": never back";
  EXPECT_EQ(health.timeRespawn(), leftAtEnd) << "the countdown stopped for good";
}

// Two equal shots hit the cage in turn, the enemy's first. The cage may lose 40 in total, not 80.
TEST_F(HeroesInRoom, OnlyTheCagedHerosTeammatesShootTheCageOpen) {
  World& w = match.world(0);
  Character* caged = heroOf(w, 0);
  GameObject& cageObject = w.createObject("Cage");
  cageObject.transform().setPosition(Vec3(0.0f, 100.0f, 0.0f));
  auto& trigger = cageObject.addComponent<SphereCollider>();
  trigger.setRadius(1.0f);
  trigger.setTrigger(true);
  auto& cage = cageObject.addComponent<CageController>();
  // Ties the cage to its prisoner, whose team decides which shots count. This and the cage time
  // are set before StartCage.
  cage.healthController = caged->healthController;
  cage.timeCage = 1000.0f;  // hardly wears out while the test runs
  cage.StartCage();
  const float start = cage.value();
  auto atCage = [&] { return cageObject.transform().position(); };
  GameObject& enemyShot = shotZone(w, *heroOf(w, test::firstOnTeam(w, caged->enemyTeam)), 40.0f);
  holdAt(enemyShot, atCage);
  // A tolerance of 1 allows for the little the cage wears down by itself while the shot is held
  // there.
  EXPECT_NEAR(cage.value(), start, 1.0f);
  // The prisoner is player 0 and is passed as the exception, so the shooter is a true teammate.
  GameObject& mateShot = shotZone(w, *heroOf(w, test::firstOnTeam(w, caged->team, 0)), 40.0f);
  holdAt(mateShot, atCage);
  EXPECT_NEAR(cage.value(), start - 40.0f, 1.0f);
}

// A client that joins while the battle runs, against client 0's Heavy and client 1's Spy.
class LateJoiner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    for (int i = 0; i < kNetworkClients; ++i) {
      auto& user = RunState::instan(match.world(i))->user;
      // Client 0 gets team 0 and client 1 team 1, which puts the Heavy and the Spy on opposite
      // sides. Team and class are set before the start.
      user.team = i;
      user.character_use = static_cast<int>(i == 0 ? HeroId::Heavy : HeroId::Spy);
    }
    match.start();
    ASSERT_TRUE(test::startBattleSoon(match));
    ASSERT_TRUE(match.sim().runUntil(
        [&] {
          return test::rosterComplete(match, kNetworkClients, kHeroes) && battleOnEverywhere(match, kNetworkClients);
        },
        90.0));
    heavy = arena(match.world(0)).playerCharacter.get();
    // The cast gives null if client 1's hero is not a Spy, and the assertion below then stops the
    // test before it is used.
    spy = dynamic_cast<SpyController*>(arena(match.world(1)).playerCharacter->characterController.get());
    ASSERT_NE(spy, nullptr);
  }
  // Joins a client whose loading waits for the actors of `roomPlayer`; returns its index
  // once its hero is on every client.
  int join(std::vector<int> roomPlayer) {
    const int late = match.sim().addClient();
    addClientSystems(match.world(late));
    match.sim().client(late).setAutomaticallySyncScene(true);
    test::prepareMatch(match.world(late), roomPlayer, 0, 300);
    // These are EXPECT checks because the function returns an index, and the framework's ASSERT
    // macros work only in functions returning void.
    EXPECT_TRUE(match.sim().join(late, "match"));
    // Read after the join, since the actor number from which the player id is made is given by the
    // room.
    joiner = humanPlayerId(match.sim().client(late).localActor());
    EXPECT_TRUE(match.sim().runUntil(
        [&] {
          // Counts up to and including late, so the joiner must hold its own hero as well.
          for (int i = 0; i <= late; ++i) {
            if (heroOf(match.world(i), joiner) == nullptr) return false;
          }
          return true;
        },
        40.0));
    match.sim().runFor(1.0);
    return late;
  }

  test::RoomMatch match{{.clients = kNetworkClients, .mode = 0, .matchTime = 300}};
  // Both pointers refer to the owners' copies: the Heavy in world 0 and the Spy in world 1.
  Character* heavy = nullptr;
  SpyController* spy = nullptr;
  PlayerId joiner = kNoPlayer;
};

// Actor 4 never loads, so the start reaches the joiner before its loading ends at the join
// time-out: its hero is armed when it spawns, and the Heavy shows his fists there.
TEST_F(LateJoiner, ItsHeroSpawnedAfterTheStartTakesHitsAndItSeesTheCurrentWeapon) {
  // Switched before the joiner exists, so it cannot hear the change live and must learn the
  // current weapon on arrival.
  heavy->characterController->SwitchWeapon(1);
  match.sim().runFor(0.5);
  const int late = join({1, 2, 3, 4});
  ASSERT_TRUE(arena(match.world(late)).startedGame);
  EXPECT_EQ(heroOf(match.world(late), heavy->playerID)->characterController->currentWeapon, 1);

  Character* mine = heroOf(match.world(late), joiner);
  const float full = mine->healthController->currentHealth;
  const PlayerId enemy = test::firstOnTeam(match.world(late), mine->enemyTeam);
  ASSERT_NE(enemy, kNoPlayer);
  // Placed in the joiner's own world, because he owns the hero that is to be hurt.
  GameObject& zone = shotZone(match.world(late), *heroOf(match.world(late), enemy), 30.0f);
  for (int i = 0; i < 10; ++i) {
    zone.transform().setPosition(mine->takeDamage->transform().position());
    match.sim().step();
  }
  match.world(late).destroy(zone);
  match.sim().runFor(0.5);
  for (int i = 0; i <= late; ++i) {
    EXPECT_FLOAT_EQ(heroOf(match.world(i), joiner)->healthController->currentHealth, full - 30.0f) << "client " << i;
  }
}

TEST_F(LateJoiner, SeesAnInvisibleSpyInvisible) {
  spy->Ultimate();
  match.sim().runFor(0.5);
  ASSERT_TRUE(spy->invisible());
  // The list names the two players and the joiner, all of whom do load, so the join does not have
  // to run into the time-out while the Spy is invisible.
  const int late = join({1, 2, 3});
  ASSERT_TRUE(spy->invisible()) << "still invisible when the joiner is in";
  const Character* spyThere = heroOf(match.world(late), spy->character->playerID);
  // The reference cast throws if the joiner built some other class for this hero, so a wrong class
  // fails the test as well.
  EXPECT_TRUE(dynamic_cast<const SpyController&>(*spyThere->characterController).invisible());
  EXPECT_TRUE(spyThere->healthController->hided) << "its target finders skip him too";
}

// Impostor mode: a dead hero plays on as a ghost that only ghosts see.
TEST(Ghosts, AreSeenOnlyByGhosts) {
  test::RoomMatch match({.clients = kNetworkClients, .mode = 4, .matchTime = 300});
  ASSERT_TRUE(match.meet());
  match.start();
  // Waits for the two players alone, as this mode is not expected to add bots.
  ASSERT_TRUE(
      match.sim().runUntil([&] { return test::rosterComplete(match, kNetworkClients, kNetworkClients); }, 60.0));
  for (int i = 0; i < kNetworkClients; ++i) {
    arena(match.world(i)).StartBattle();
    for (PlayerId id = 0; id < kNetworkClients; ++id) {
      // The ghost model, as the impostor arenas give every hero.
      Character& hero = *heroOf(match.world(i), id);
      GameObject& ghost = match.world(i).createObject("Ghost");
      ghost.transform().setParent(&hero.transform(), false);
      // Starts hidden, so a ghost seen later was switched on by the code under test.
      ghost.setActive(false);
      hero.healthController->ghost = ghost;
    }
  }
  auto ghostShown = [&](int client, PlayerId id) {
    return heroOf(match.world(client), id)->healthController->ghost->activeSelf();
  };
  heroOf(match.world(1), 1)->healthController->Death(0);
  match.sim().runFor(7.0);
  // Seven seconds must be enough for the dead hero to become a ghost. Checking it on client 0
  // first keeps the next line from passing merely because nothing has happened yet.
  ASSERT_TRUE(heroOf(match.world(0), 1)->healthController->isGhost);
  EXPECT_FALSE(ghostShown(0, 1)) << "the living do not see him";
  heroOf(match.world(0), 0)->healthController->Death(1);
  match.sim().runFor(7.0);
  // The same ghost that was hidden from client 0 a moment ago must appear now that its own player
  // is dead too.
  EXPECT_TRUE(ghostShown(0, 1)) << "one ghost sees the other";
  EXPECT_TRUE(ghostShown(1, 0));
}

// Impostor choice: by how many heroes exist at battle start, on the master.
struct ImpostorCase {
  // Total heroes at battle start, including the two players.
  int characters;
  int impostors;
};

class ImpostorChoice : public ::testing::TestWithParam<ImpostorCase> {
 protected:
  test::RoomMatch match{{.clients = kNetworkClients, .mode = 4, .matchTime = 120}};
};

TEST_P(ImpostorChoice, TheMasterNamesTheRightNumberAsAnIdList) {
  ASSERT_TRUE(match.meet());
  std::vector<std::string> lists;
  match.start();
  ASSERT_TRUE(
      match.sim().runUntil([&] { return test::rosterComplete(match, kNetworkClients, kNetworkClients); }, 60.0));
  ArenaMessages* listener = ArenaMessages::instance(match.world(1));
  // Listens on client 1, so it records what the master really sends. It is in place before the
  // battle can start, and each list is copied into a string of the test's own.
  listener->view()->setHandler(*listener, "RPC_SetImposter", [&](std::span<const NetArg> args, const MessageInfo&) {
    if (args.size() == 1 && std::holds_alternative<std::string_view>(args[0])) {
      lists.emplace_back(std::get<std::string_view>(args[0]));
    }
  });
  ASSERT_FALSE(arena(match.world(0)).startedGame);
  RealtimeClient& master = match.sim().client(0);
  // Fills the room up to the wanted number: for 6 heroes, four extras with ids 20 to 23, clear of
  // the players' 0 and 1.
  for (int k = 0; k < GetParam().characters - kNetworkClients; ++k) {
    auto made = master.instantiate("Characters/General/Soldier", Vec3(0.0f, 1.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(made);
    made.value()->getComponent<Character>()->SetInfor(kTeamRed, "Extra" + std::to_string(k), 20 + k);
  }
  // The countdown is cut only after the extras exist, because the choice depends on how many
  // heroes there are when the battle starts.
  arena(match.world(0)).timeWaitBattle = 1;
  ASSERT_TRUE(match.sim().runUntil([&] { return !lists.empty(); }, 60.0));
  ASSERT_EQ(lists.size(), 1u);
  const std::string& list = lists.front();
  EXPECT_TRUE(std::regex_match(list, std::regex("([0-9]+-)+"))) << list;
  std::set<int> named;
  // Each id ends with a dash. For "0-21-" the first pass reads 0 and moves to position 2, the
  // second reads 21 and moves to 5, the end.
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t dash = list.find('-', at);
    named.insert(std::stoi(list.substr(at, dash - at)));
    at = dash + 1;
  }
  // The ids were gathered in a set, so a hero named twice counts once and the number comes out
  // short.
  EXPECT_EQ(static_cast<int>(named.size()), GetParam().impostors) << list;
  for (int id : named) EXPECT_NE(heroOf(match.world(0), id), nullptr) << "impostor " << id << " is a hero";
}

// The cases sit on both sides of each step: 6 to 7 heroes goes from one impostor to two, and 8 to
// 9 from two to three. The names, such as 6Heroes, must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(ByHeroes, ImpostorChoice,
                         ::testing::Values(ImpostorCase{6, 1}, ImpostorCase{7, 2}, ImpostorCase{8, 2},
                                           ImpostorCase{9, 3}),
                         [](const auto& info) { return std::to_string(info.param.characters) + "Heroes"; });

}  // namespace
}  // namespace skirmish
