/*
 * Plays capture-the-flag in simulated rooms of two or three clients and checks grabs, drops,
 * returns, captures, message senders, home zones, the compass and the load checks. World 0 is the
 * master and world i belongs to player i, so most rules are triggered there and then read back in
 * the other worlds. The usual step is to place heroes and briefcases alike in every world, run
 * simulated time so that triggers fire and messages arrive, and compare the worlds. Deaths are
 * dealt to the hero's copy in his owner's world and reach the others as messages. The last test
 * needs no match: it loads a small template with one mistake at a time.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <array>
#include <cmath>
#include <functional>

#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "match/arena_messages.h"
#include "modes/ctf/arena_ctf_controller.h"
#include "modes/ctf/briefcase.h"
#include "modes/ctf/home_zone.h"
#include "platform/physics.h"
#include "platform/realtime/hub.h"
#include "tests/assets/asset_world.h"
#include "tests/heroes/hero_room.h"
#include "tests/modes/ctf_match.h"

namespace skirmish::test {
namespace {

// --- the grab, on the master: a trigger of radius 5, so that the reach decides

struct GrabCase {
  const char* name;
  // Measured along x from the briefcase to the hero's feet; the 0.28 the briefcase rests above the
  // floor is not part of it.
  float distance;
  PlayerId by;  // player 1 is team 1, player 0 team 0 (the briefcase's own)
  bool grabbed;
};

// The reach is pinned from both sides: 3.4 units grabs and 3.6 does not, though both lie well
// inside the widened trigger of 5. Every other refusal is tried at 2 units or less, so distance
// cannot be what stops it.
TEST(CaptureTheFlagGrab, OnlyALivingEnemyWithinReachWhileTheBattleRunsOnTheMaster) {
  CtfMatch m(2);
  // The battle is held back so that the first attempt happens in an open match that has not
  // started.
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue}, /*battle=*/false));
  for (int w = 0; w < 2; ++w) m.vali(w, 0).gameObject().getComponent<SphereCollider>()->setRadius(5.0f);
  const Vec3 rest(0.0f, kCtfFloor + 0.28f, 0.0f);
  // Each attempt starts clean. Both heroes go to corners about 28 units away, outside the trigger,
  // and lay() makes a holder let go. The 0.1 s between lets the physics see the trigger empty, so
  // that placing the hero beside the briefcase is a new entry.
  const auto tryAt = [&](PlayerId by, float distance) {
    m.stand(0, Vec3(-20.0f, kCtfFloor, 20.0f));
    m.stand(1, Vec3(20.0f, kCtfFloor, 20.0f));
    m.lay(0, rest);
    m.match.sim().runFor(0.1);
    m.stand(by, rest + Vec3(distance, -0.28f, 0.0f));
    m.match.sim().runFor(0.2);
  };

  tryAt(1, 2.0f);
  EXPECT_EQ(m.vali(0, 0).state, Briefcase::kOnGround) << "before the start";
  // Player 1 still stands 2 units away when the battle starts, so he may grab now; the next tryAt
  // undoes that before it measures anything.
  m.startBattle();

  // The successful grab has to stay last: the checks after the loop need player 1 still carrying
  // the briefcase.
  const GrabCase cases[] = {
      {"an enemy at 3.6", 3.6f, 1, false},
      {"the owning team", 2.0f, 0, false},
      {"an enemy at 3.4", 3.4f, 1, true},
  };
  for (const GrabCase& c : cases) {
    tryAt(c.by, c.distance);
    for (int w = 0; w < 2; ++w) {
      EXPECT_EQ(m.vali(w, 0).state, c.grabbed ? Briefcase::kCarried : Briefcase::kOnGround)
          << c.name << ", world " << w;
      EXPECT_EQ(m.control(w, 1).isHoldVali, c.grabbed) << c.name << ", world " << w;
    }
  }
  // The counter is read on the master. The state alone could not show a repeated grab, since it
  // would be carried either way.
  const int grabs = m.vali(0, 0).grabs();
  m.match.sim().runFor(0.5);
  EXPECT_EQ(m.vali(0, 0).grabs(), grabs) << "already carried: no second grab while he stays inside";
  EXPECT_EQ(m.vali(1, 0).hoilder.get(), &m.hero(1, 1));

  // A non-master's copy never grabs on its own: only world 1's copy lies by him.
  m.control(0, 1).DropVali();
  m.control(1, 1).DropVali();
  // He is moved away in both worlds, so the master's briefcase stays out of his reach and cannot
  // cause a real grab while world 1's copy is tested.
  m.stand(1, Vec3(20.0f, kCtfFloor, 20.0f));
  m.match.sim().runFor(0.1);
  // Only world 1's copy moves. If that world decided grabs itself, the state would turn to carried
  // here.
  m.vali(1, 0).transform().setPosition(m.hero(1, 1).transform().position());
  m.match.sim().runFor(0.2);
  EXPECT_EQ(m.vali(1, 0).state, Briefcase::kOnGround) << "on a non-master";

  // A dead enemy.
  m.hero(1, 1).healthController->TakeDamage(1e6f, 0);
  m.match.sim().runFor(0.2);
  tryAt(1, 1.0f);
  // Checked after the attempt, because a hero alive again by now would make the next check
  // meaningless.
  ASSERT_TRUE(m.hero(0, 1).death);
  EXPECT_EQ(m.vali(0, 0).state, Briefcase::kOnGround) << "dead";
}

// --- drops and returns, on every client

class CaptureTheFlagGround : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.open({kTeamRed, kTeamBlue})); }
  // Player 1 (world 1's hero) grabs team 0's briefcase on the master's word.
  void grab() {
    layAside();
    m.match.sim().runFor(0.1);
    walkIn();
  }
  // Kept apart from walkIn() so that a test can let the briefcase lie for a chosen time between
  // the two.
  void layAside() {
    m.stand(1, Vec3(20.0f, kCtfFloor, 20.0f));
    m.lay(0, Vec3(0.0f, kCtfFloor + 0.28f, 0.0f));
  }
  void walkIn() {
    m.stand(1, Vec3(0.0f, kCtfFloor, 0.0f));
    m.match.sim().runFor(0.2);
    // A fatal assertion in a helper ends only the helper, not the test that called it, so a failed
    // grab shows up here first and later checks may fail in its wake.
    ASSERT_EQ(m.vali(1, 0).state, Briefcase::kCarried);
  }
  // Home means more than the state: the briefcase must hang under the same parent as the home
  // zone, sit at its default local position and be visible again.
  bool atHome(int w) {
    const Briefcase& v = m.vali(w, 0);
    const Transform* home = m.ctf(w).home(0)->transform().parent();
    return v.state == Briefcase::kAtHome && v.transform().parent() == home &&
           glm::distance(v.transform().localPosition(), v.defaultLocalPos) < 1e-4f && v.visual->activeSelf();
  }
  CtfMatch m{2};
};

// The slab's top is at kCtfFloor, so a briefcase laid 10.5 above it finds no ground within 10
// units. It then comes to rest at y = 0.28, the usual resting offset above height 0, some 310
// units further down.
TEST_F(CaptureTheFlagGround, NoGroundWithinTenUnitsLaysItAtTheFloorHeight) {
  m.lay(0, Vec3(0.0f, kCtfFloor + 10.5f, 0.0f));
  for (int w = 0; w < 2; ++w) {
    EXPECT_NEAR(m.vali(w, 0).transform().position().y, 0.28f, 1e-4f);
    EXPECT_EQ(m.vali(w, 0).transform().parent(), nullptr);
  }
}

// The first half lasts about 40 s from the drop, longer than the 35 s limit, so a count that ran
// on during the carry would have sent the briefcase home. The second half closes in on the limit
// after a new drop.
TEST_F(CaptureTheFlagGround, UntouchedFor35SecondsItGoesHomeEverywhereAGrabStopsTheCount) {
  layAside();
  m.match.sim().runFor(20.0);
  walkIn();
  m.match.sim().runFor(20.0);
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(m.vali(w, 0).state, Briefcase::kCarried) << "the count stopped at the grab, world " << w;
    // The count keeps the 20 s it had reached before the grab; the tolerance covers the frames and
    // the message delay around it.
    EXPECT_NEAR(m.vali(w, 0).timeCount, 20.0f, 0.5f);
  }
  // Dropped again: the count starts afresh and the carrier's speed comes back.
  EXPECT_FLOAT_EQ(m.speed(1, 1), 0.8f * m.fullSpeed(1, 1));
  m.hero(1, 1).healthController->TakeDamage(1e6f, 0);
  m.match.sim().runFor(0.5);
  EXPECT_FLOAT_EQ(m.speed(1, 1), m.fullSpeed(1, 1));
  // With the 0.5 s above this makes 34.5 s since the death, just short of 35. A count resumed from
  // 20 would have run out after 15. The further second below brings it to 35.5.
  m.match.sim().runFor(34.0);
  for (int w = 0; w < 2; ++w) EXPECT_EQ(m.vali(w, 0).state, Briefcase::kOnGround) << "world " << w;
  m.match.sim().runFor(1.0);
  for (int w = 0; w < 2; ++w) EXPECT_TRUE(atHome(w)) << "world " << w;
}

// World 0 must free the briefcase without a death or drop message from the carrier, because his
// client is cut off while he holds it.
TEST_F(CaptureTheFlagGround, ACarrierWhoseOwnerLeftDropsItOnTheNextFrame) {
  grab();
  const Vec3 at = m.vali(0, 0).transform().position();
  m.match.sim().hub().breakLink(m.match.sim().link(1));
  ASSERT_TRUE(m.match.sim().runUntil([&] { return heroOf(m.match.world(0), 1) == nullptr; }, 15.0));
  // runUntil stops as soon as the hero is missing from world 0, so this single step is the next
  // frame named in the test.
  m.match.sim().step();
  EXPECT_EQ(m.vali(0, 0).state, Briefcase::kOnGround);
  EXPECT_NEAR(m.vali(0, 0).transform().position().x, at.x, 0.5f);
}

TEST_F(CaptureTheFlagGround, BackHomeMakesAHeroStillHoldingItLetGo) {
  grab();
  // World 1 hears of the return before the carrier's own message (reordered): his carrier
  // side lets go, so his later death cannot pull it from home.
  m.vali(1, 0).BackToHome();
  EXPECT_FALSE(m.control(1, 1).isHoldVali);
  EXPECT_FLOAT_EQ(m.speed(1, 1), m.fullSpeed(1, 1));
  // Had he still counted as the holder, dying would drop the briefcase at his body and take it out
  // of its home.
  m.hero(1, 1).healthController->TakeDamage(1e6f, 0);
  m.match.sim().runFor(0.5);
  EXPECT_TRUE(atHome(1));
}

// --- captures, decided on the master, counted on every client

class CaptureTheFlagCaptures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.open({kTeamRed, kTeamBlue}, true)); }
  // Player `id` grabs the other team's briefcase beside him on the test floor, then walks
  // (is put) into his own team's capture zone.
  void carryHome(PlayerId id) {
    // Teams are 0 and 1, so 1 - own is the other one: player 1 of team 1 takes briefcase 0 into
    // zone 1.
    const int own = m.hero(0, id).team;
    m.stand(id, Vec3(20.0f, kCtfFloor, 20.0f));
    m.lay(1 - own, Vec3(0.0f, kCtfFloor + 0.28f, 0.0f));
    m.match.sim().runFor(0.1);
    m.stand(id, Vec3(0.0f, kCtfFloor, 0.0f));
    m.match.sim().runFor(0.2);
    // Without a grab the walk into the zone would prove nothing, so this is confirmed on the
    // master, which decides the captures.
    ASSERT_TRUE(m.control(0, id).isHoldVali);
    m.stand(id, m.captureZone(own));
    m.match.sim().runFor(0.3);
  }
  std::array<int, 2> captures(int w) { return m.ctf(w).captureOfTeams; }
  // Looser than the atHome() of the other fixture: it asks for state and parent, not for the exact
  // place or the visual.
  bool home(int w, int team) {
    const Briefcase& v = m.vali(w, team);
    return v.state == Briefcase::kAtHome && v.transform().parent() == m.ctf(w).home(team)->transform().parent();
  }
  CtfMatch m{2};
};

TEST_F(CaptureTheFlagCaptures, CountedOnceInTenSecondsEveryBriefcaseHomeAndPlayToEndsEverywhere) {
  struct Row {
    const char* name;
    std::function<void()> act;
    // Running totals indexed by team, not the change made by this row.
    std::array<int, 2> captures;
  };
  // The rows share one match and build on each other, so their order matters. The first three
  // follow within a few seconds, which puts the third inside the ten-second window opened by the
  // first; the fourth waits that window out.
  const Row rows[] = {
      {"the enemy briefcase carried into the own zone", [&] { carryHome(1); }, {0, 1}},
      {"the own briefcase dropped into the own zone",
       [&] {
         m.lay(1, Vec3(0.0f, kCtfFloor + 0.28f, 0.0f));  // away from home first
         m.match.sim().runFor(0.1);
         // Team 1's briefcase in team 1's zone goes home but scores nothing, so the totals stay at
         // {0, 1}.
         m.lay(1, m.captureZone(1) + Vec3(0, 0.5f, 0));
       },
       {0, 1}},
      {"a second capture within 10 s", [&] { carryHome(0); }, {0, 1}},
      {"lying in the zone with no carrier, 10 s on",
       [&] {
         m.match.sim().runFor(10.0);
         // No hero is needed for a capture: team 1's briefcase lying in team 0's zone scores for
         // team 0, giving {1, 1}.
         m.lay(1, m.captureZone(0) + Vec3(0, 0.5f, 0));
       },
       {1, 1}},
  };
  for (const Row& row : rows) {
    row.act();
    m.match.sim().runFor(0.3);
    for (int w = 0; w < 2; ++w) {
      EXPECT_EQ(captures(w), row.captures) << row.name << ", world " << w;
      // Also holds for the refused capture of the third row: the briefcase is sent home although
      // nothing is counted.
      EXPECT_TRUE(home(w, 0) && home(w, 1)) << row.name << ", world " << w;
      EXPECT_FALSE(m.control(w, 0).isHoldVali || m.control(w, 1).isHoldVali) << row.name << ", world " << w;
      EXPECT_FALSE(arena(m.match.world(w)).endGame) << row.name << ", world " << w;
    }
  }
  EXPECT_FLOAT_EQ(m.speed(1, 1), m.fullSpeed(1, 1)) << "full speed back after the capture";
  EXPECT_EQ(ui::text(m.match.world(1), "TxtCapture1"), "1");

  // Waits out the window again so that the next capture counts. It takes team 1 from 1 to 2, which
  // ends the match.
  m.match.sim().runFor(10.0);
  carryHome(1);
  m.match.sim().runFor(0.3);
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(captures(w), (std::array<int, 2>{1, 2})) << "world " << w;
    EXPECT_EQ(m.ctf(w).teamWin, 1);
    EXPECT_TRUE(arena(m.match.world(w)).endGame) << "playTo reached: the match ends on world " << w;
    EXPECT_NEAR(m.ctf(w).decision().at, arena(m.match.world(w)).endedAt(), 1e-6);
    EXPECT_EQ(m.ctf(w).decision().by, "capture");
  }
  m.match.sim().runFor(1.5);
  EXPECT_EQ(Hud::instan(m.match.world(1))->resultText(), "Victory");
  EXPECT_EQ(Hud::instan(m.match.world(0))->resultText(), "Defeated");
}

TEST(CaptureTheFlagTimeOut, NoCaptureAfterTheEndEqualCapturesFallBackToTheScores) {
  CtfMatch m(2, /*matchTime=*/15);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue}));
  // Each team gets one capture on the master. Setting nextTime back to 0 after each call keeps the
  // ten-second window from refusing the second team's.
  for (int team = 0; team < 2; ++team) m.ctf(0).OnCaptureDone(team), m.ctf(0).nextTime = 0.0f;
  ASSERT_TRUE(m.match.sim().runUntil([&] { return arena(m.match.world(0)).endGame; }, 30.0));
  // One frame after the master's time-out: a briefcase brought in counts nowhere.
  m.lay(0, m.captureZone(1) + Vec3(0, 0.5f, 0));
  // Briefcase 0 now lies in team 1's zone. If it counted, the captures would be {1, 2} and team 1
  // would win, so {1, 1} below shows that the end of the match shuts captures off.
  m.match.sim().runFor(2.0);
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(m.ctf(w).captureOfTeams, (std::array<int, 2>{1, 1})) << "world " << w;
    // With equal captures neither team is the winner by captures, and the result shown comes from
    // the scores.
    EXPECT_EQ(m.ctf(w).GetTeamWin(), -1);
    EXPECT_EQ(m.ctf(w).decision().by, "");
    const Hud& gui = *Hud::instan(m.match.world(w));
    EXPECT_EQ(gui.resultText(), gui.SetWinByScore()) << "by the scores, world " << w;
  }
}

// --- who may say what: the referee's four messages from a non-master, then from the master

TEST(CaptureTheFlagSenders, OnlyTheMastersWordWithTeamAndStateInRangeApplies) {
  CtfMatch m(2);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue}));
  NetworkView& arenaView = *ArenaMessages::instance(m.match.world(0))->view();
  NetworkView& forgedArena = *ArenaMessages::instance(m.match.world(1))->view();
  const auto valiView = [&](int w) { return m.vali(w, 0).gameObject().getComponent<NetworkView>(); };
  m.lay(0, Vec3(0.0f, kCtfFloor + 0.28f, 0.0f));
  // Joins team 0's capture text and its briefcase icon, so that one comparison notices a change in
  // either.
  const auto icon = [&](int w) {
    return ui::text(m.match.world(w), "TxtCapture0") + "|" + m.ctf(w).valiStates[0]->sprite();
  };
  struct Row {
    const char* name;
    std::function<void()> send;
  };
  // The first four carry valid values but come from world 1, which is not the master. The last
  // three come from the master with a team or state just outside the range: teams are 0 and 1,
  // states 0 to 2.
  const Row forged[] = {
      {"RPC_SetValiState", [&] { (void)forgedArena.rpc("RPC_SetValiState", MessageTarget::Others, 0, 1); }},
      {"RPC_OnAValiDone", [&] { (void)forgedArena.rpc("RPC_OnAValiDone", MessageTarget::Others, 0); }},
      {"RPC_PickupVali", [&] { (void)valiView(1)->rpc("RPC_PickupVali", MessageTarget::Others, 1); }},
      {"RPC_ValieBackHome", [&] { (void)valiView(1)->rpc("RPC_ValieBackHome", MessageTarget::Others); }},
      {"RPC_SetValiState, team out of range",
       [&] { (void)arenaView.rpc("RPC_SetValiState", MessageTarget::Others, 2, 1); }},
      {"RPC_SetValiState, state out of range",
       [&] { (void)arenaView.rpc("RPC_SetValiState", MessageTarget::Others, 0, 3); }},
      {"RPC_OnAValiDone, team out of range",
       [&] { (void)arenaView.rpc("RPC_OnAValiDone", MessageTarget::Others, -1); }},
  };
  // Taken once on world 0 and compared with both worlds, because a message from world 1 would show
  // on world 0 and one from the master on world 1.
  const std::string before = icon(0);
  for (const Row& row : forged) {
    row.send();
    m.match.sim().runFor(0.2);
    EXPECT_EQ(icon(0), before) << row.name;
    EXPECT_EQ(icon(1), before) << row.name;
    EXPECT_EQ(m.vali(0, 0).state, Briefcase::kOnGround) << row.name;
    EXPECT_EQ(m.ctf(0).captureOfTeams, (std::array<int, 2>{0, 0})) << row.name;
  }
  // The master's word applies on the others.
  (void)arenaView.rpc("RPC_OnAValiDone", MessageTarget::Others, 0);
  (void)valiView(0)->rpc("RPC_PickupVali", MessageTarget::Others, 1);
  // The master sent these to Others and did not apply them itself, so the checks that follow look
  // at world 1.
  m.match.sim().runFor(0.2);
  EXPECT_EQ(m.ctf(1).captureOfTeams, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(m.vali(1, 0).state, Briefcase::kCarried);
  EXPECT_EQ(m.ctf(1).valiStates[0]->sprite(), m.ctf(1).statesSprite[1]);
  EXPECT_TRUE(m.control(1, 1).isHoldVali);
  (void)valiView(0)->rpc("RPC_ValieBackHome", MessageTarget::Others);
  (void)valiView(0)->rpc("RPC_PickupVali", MessageTarget::Others, 77);  // not on the roster
  m.match.sim().runFor(0.2);
  // The pickup for player 77 arrived after the return and was ignored; had it been acted on, the
  // briefcase would no longer be at home.
  EXPECT_EQ(m.vali(1, 0).state, Briefcase::kAtHome);
  EXPECT_FALSE(m.control(1, 1).isHoldVali);
}

// --- three clients: the death and the grab cross; intruders in a home zone

TEST(CaptureTheFlagThreeWorlds, ADeathThatOvertakesTheGrabLeavesItAtTheBodyEverywhere) {
  CtfMatch m(3);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue, kTeamBlue}));
  m.stand(1, Vec3(20.0f, kCtfFloor, 20.0f));
  m.lay(0, Vec3(0.0f, kCtfFloor + 0.28f, 0.0f));
  m.match.sim().runFor(0.2);
  // The master's word is slow to reach world 2; player 1's owner is quick.
  m.match.sim().hub().setLatency(m.match.sim().link(0), 0.25);
  m.stand(1, Vec3(0.0f, kCtfFloor, 0.0f));
  ASSERT_TRUE(m.match.sim().runUntil([&] { return m.vali(0, 0).state == Briefcase::kCarried; }, 1.0));
  m.hero(1, 1).healthController->TakeDamage(1e6f, 0);
  m.match.sim().runFor(0.05);
  // These two assertions prove that the messages really crossed; without them the test could pass
  // on the ordinary order.
  ASSERT_TRUE(m.hero(2, 1).death) << "world 2 has the death";
  ASSERT_NE(m.vali(2, 0).state, Briefcase::kCarried) << "and not yet the grab";
  // Leaves ample time for the master's messages, delayed by 0.25 s, to arrive and for the worlds
  // to agree.
  m.match.sim().runFor(1.5);
  const Vec3 body = m.hero(1, 1).transform().position();
  for (int w = 0; w < 3; ++w) {
    EXPECT_EQ(m.vali(w, 0).state, Briefcase::kOnGround) << "world " << w;
    EXPECT_FALSE(m.control(w, 1).isHoldVali) << "world " << w;
    EXPECT_NEAR(m.vali(w, 0).transform().position().x, body.x, 0.6f) << "world " << w;
    EXPECT_NEAR(m.vali(w, 0).transform().position().z, body.z, 0.6f) << "world " << w;
    EXPECT_NEAR(m.vali(w, 0).transform().position().y, kCtfFloor + 0.28f, 1e-3f) << "world " << w;
  }
}

TEST(CaptureTheFlagThreeWorlds, AGrabByAPlayerWhoLeftHereLeavesItOnTheGroundWhereItIs) {
  CtfMatch m(3);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue, kTeamBlue}));
  m.match.sim().hub().breakLink(m.match.sim().link(2));
  ASSERT_TRUE(m.match.sim().runUntil([&] { return heroOf(m.match.world(1), 2) == nullptr; }, 15.0));
  // Separates this case from an unknown player id: he has a roster entry but no hero, so the grab
  // is not ignored, and the briefcase ends on the ground instead of staying at home.
  ASSERT_NE(MatchRoster::instance(m.match.world(1))->entry(2), nullptr) << "still on the roster, gone";
  const Vec3 home = m.vali(1, 0).transform().position();
  (void)m.vali(0, 0).gameObject().getComponent<NetworkView>()->rpc("RPC_PickupVali", MessageTarget::Others, 2);
  m.match.sim().runFor(0.2);
  EXPECT_EQ(m.vali(1, 0).state, Briefcase::kOnGround);
  EXPECT_FALSE(m.vali(1, 0).hoilder);
  // Only x and z are compared, since laying the briefcase on the ground may change its height.
  EXPECT_NEAR(m.vali(1, 0).transform().position().x, home.x, 1e-3f);
  EXPECT_NEAR(m.vali(1, 0).transform().position().z, home.z, 1e-3f);
}

// The intruder dies without walking out, so the zone has to let go of him by itself before it can
// report the next one.
TEST(CaptureTheFlagThreeWorlds, AnIntruderKilledInsideTheHomeIsForgottenAndTheNextOneSeen) {
  CtfMatch m(3);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue, kTeamBlue}));
  // Lowers the zone's position by 1.9 to get a spot for a hero's feet.
  const Vec3 home = m.ctf(0).home(0)->transform().position() - Vec3(0.0f, 1.9f, 0.0f);
  m.stand(1, home);
  m.match.sim().runFor(0.3);
  const HomeZone& zone = *m.ctf(0).home(0);
  ASSERT_EQ(zone.attacker(), m.hero(0, 1).healthController.get());
  m.hero(1, 1).healthController->TakeDamage(1e6f, 0);
  m.match.sim().runFor(0.3);
  EXPECT_EQ(zone.attacker(), nullptr) << "dead inside";
  EXPECT_FALSE(zone.enemyAttack) << "the zone reset itself";
  m.stand(2, home + Vec3(2.0f, 0.0f, 0.0f));
  m.match.sim().runFor(0.3);
  EXPECT_EQ(zone.attacker(), m.hero(0, 2).healthController.get()) << "the second intruder";
  // An own hero comes in and goes: only intruders count, and he is still seen after.
  m.stand(0, home);
  m.match.sim().runFor(0.2);
  m.stand(0, Vec3(20.0f, kCtfFloor, 20.0f));
  m.match.sim().runFor(0.3);
  EXPECT_EQ(zone.attacker(), m.hero(0, 2).healthController.get()) << "seen afresh after the reset";
}

// --- the compass: each arrow turned about z by the briefcase's angle in the hero's frame

TEST(CaptureTheFlagCompass, ArrowsPointAtTheBriefcasesFromTheSpawnedLocalHero) {
  CtfMatch m(2);
  ASSERT_TRUE(m.open({kTeamRed, kTeamBlue}));
  ArenaCTFController& ctf = m.ctf(1);
  ASSERT_EQ(ctf.player.get(), &m.hero(1, 1).gameObject()) << "the spawn sets the local hero";
  // The hero faces -x (a quarter turn): a briefcase ahead of him lies on his local +z.
  for (int w = 0; w < 2; ++w) place(m.hero(w, 1), Vec3(0.0f, kCtfFloor, 0.0f), -90.0f);
  m.lay(0, Vec3(-10.0f, kCtfFloor + 5.0f, 0.0f));
  // Seen from the hero this lies 6 behind and 8 to the side: local x is about -8 and local z about
  // -6. The turn is then about -143 degrees and the arrow's arm points to (-0.8, -0.6).
  m.lay(1, Vec3(6.0f, kCtfFloor + 0.28f, -8.0f));
  // Gives the controller a few frames to turn the arrows to the new places.
  m.match.sim().runFor(0.05);
  const Vec3 ahead = m.hero(1, 1).transform().rotation() * kForward;
  ASSERT_NEAR(ahead.x, -1.0f, 1e-3f);
  // The arm of each arrow (its local +x) turned about z by atan2(z, x) of the briefcase in
  // the hero's frame, height left out.
  const auto arm = [&](int i) {
    return ctf.direcValies[static_cast<std::size_t>(i)]->transform().localRotation() * Vec3(1.0f, 0.0f, 0.0f);
  };
  // Briefcase 0 is 10 units straight ahead, local x 0 and z 10, so atan2(10, 0) is 90 degrees and
  // the arm points along +y.
  EXPECT_NEAR(arm(0).x, 0.0f, 1e-3f) << "ahead, whatever the height: 90 degrees";
  EXPECT_NEAR(arm(0).y, 1.0f, 1e-3f);
  const Vec3 local = glm::inverse(m.hero(1, 1).transform().rotation()) *
                     (m.vali(1, 1).transform().position() - m.hero(1, 1).transform().position());
  const float turn = std::atan2(local.z, local.x);
  EXPECT_NEAR(arm(1).x, std::cos(turn), 1e-3f);
  EXPECT_NEAR(arm(1).y, std::sin(turn), 1e-3f);
  EXPECT_NEAR(arm(1).z, 0.0f, 1e-3f);
}

// --- the pieces are checked at load, naming the file and the field

Json ctfPieces(const std::function<void(Json&)>& edit) {
  // Builds a small template that loads, then hands it to the edit, so each case differs from a
  // good one by a single change. The edits reach pieces by index: in each home, child 0 is the
  // zone, 1 the briefcase and 2 the capture zone.
  Json home = Json::array();
  for (int t = 0; t < 2; ++t) {
    home.push_back({{"name", "Home" + std::to_string(t)},
                    {"children",
                     {{{"name", "HomeZone"},
                       {"components",
                        {{{"type", "BoxCollider"}, {"size", {12, 4, 12}}, {"isTrigger", true}},
                         {{"type", "HomeCTFController"}, {"team", t}}}}},
                      {{"name", "Vali"}, {"components", {{{"type", "ValiController"}, {"team", t}}}}},
                      {{"name", "Capture"}, {"components", {{{"type", "CTFCheckWin"}, {"team", t}}}}}}}});
  }
  // The controller comes first: its check must not depend on the order of configuration.
  Json controller = {{"type", "ArenaCTFController"},
                     {"homes", {"Home0/HomeZone", "Home1/HomeZone"}},
                     {"valies", {"Home0/Vali", "Home1/Vali"}},
                     {"statesSprite", {"a", "b", "c"}},
                     {"playTo", 2}};
  Json root = {{"name", "Ctf"}, {"components", {controller}}, {"children", home}};
  edit(root);
  return root;
}

TEST(CaptureTheFlagScene, BriefcasesHomesZonesAndSettingsAreCheckedAtLoad) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    const char* field;  // in the error; null: loads
  };
  const Case cases[] = {
      {"as built", [](Json&) {}, nullptr},
      {"briefcases swapped",
       [](Json& r) {
         // Both paths exist, but the list is indexed by team: entry 0 has to be team 0's
         // briefcase.
         r["components"][0]["valies"] = {"Home1/Vali", "Home0/Vali"};
       },
       "'valies'"},
      {"homes swapped",
       [](Json& r) {
         r["components"][0]["homes"] = {"Home1/HomeZone", "Home0/HomeZone"};
       },
       "'homes'"},
      {"one briefcase", [](Json& r) { r["components"][0]["valies"] = {"Home0/Vali"}; }, "'valies'"},
      {"playTo 0", [](Json& r) { r["components"][0]["playTo"] = 0; }, "'playTo'"},
      {"two sprites",
       [](Json& r) {
         // One sprite is needed for each of the three briefcase states.
         r["components"][0]["statesSprite"] = {"a", "b"};
       },
       "'statesSprite'"},
      {"a capture zone of team 2", [](Json& r) { r["children"][1]["children"][2]["components"][0]["team"] = 2; },
       "'team'"},
  };
  for (const Case& c : cases) {
    auto world = makeAssetWorld();
    // Keeps the last 16 formatted log messages in memory. It is attached before the template is
    // built so that the load errors land in it.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    world->log().sinks().push_back(sink);
    GameObject* built =
        world->instantiate(TemplateRef("Test/Ctf", std::make_shared<const Json>(ctfPieces(c.edit))), nullptr);
    if (c.field == nullptr) {
      EXPECT_NE(built, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(built, nullptr) << c.name;
    std::string logged;
    // Joined into one text, so the file and the field may be named in different messages.
    for (const std::string& line : sink->last_formatted()) logged += line;
    EXPECT_NE(logged.find("templates/Test/Ctf.json"), std::string::npos) << c.name << ": " << logged;
    EXPECT_NE(logged.find(c.field), std::string::npos) << c.name << ": " << logged;
  }
}

}  // namespace
}  // namespace skirmish::test
