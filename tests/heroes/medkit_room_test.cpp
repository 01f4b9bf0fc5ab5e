/*
 * Plays a three-client match to check how medkits are shared: the clients must agree on which
 * places hold one, a hurt hero's touch must remove it for everybody and heal him once, and some
 * pickups must be refused. The fixture runs the simulated room until the rosters are complete; a
 * test then moves or hurts a hero in one client's world, lets simulated time pass and compares the
 * worlds. Medkits are looked up by place number each time, because a taken one is gone and the
 * lookup then gives null.
 */
#include <gtest/gtest.h>

#include "heroes/hero_messages.h"
#include "heroes/medkit_controller.h"
#include "tests/heroes/hero_room.h"

namespace skirmish {
namespace {

using test::heroOf;

constexpr int kMedkitClients = 3;
constexpr int kPlaces = 8;  // the team-fight arena's

class MedkitsInRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return test::rosterComplete(match, kMedkitClients, 10); }, 60.0));
    match.sim().runFor(0.5);
  }

  // The kind on each place on client i: -1 where none is left.
  std::vector<int> kinds(int client) {
    std::vector<int> out;
    for (int p = 0; p < kPlaces; ++p) {
      // A missing medkit becomes -1 because 0 is a valid kind; filledPlaces depends on this when
      // it tests for >= 0.
      const MedkitController* m = MedkitController::atPlace(match.world(client), p);
      out.push_back(m != nullptr ? m->kind() : -1);
    }
    return out;
  }

  // Places that hold a medkit on client 0.
  std::vector<int> filledPlaces() {
    std::vector<int> out;
    const std::vector<int> k = kinds(0);
    for (int p = 0; p < kPlaces; ++p) {
      if (k[static_cast<std::size_t>(p)] >= 0) out.push_back(p);
    }
    return out;
  }

  // Keeps the hero on the medkit place for a while (its movement may pull it away).
  Vec3 placeOf(int place) { return MedkitController::atPlace(match.world(0), place)->transform().position(); }

  // Writes the position again before each of 30 steps, then runs half a second without holding
  // him, in which word of a pickup can reach the other clients.
  void standOn(Character& hero, const Vec3& at) {
    for (int i = 0; i < 30; ++i) {
      hero.transform().setPosition(at);
      match.sim().step();
    }
    match.sim().runFor(0.5);
  }

  test::RoomMatch match{{.clients = kMedkitClients, .mode = 0, .matchTime = 300}};
};

TEST_F(MedkitsInRoom, EveryClientShowsTheMastersDraw) {
  const std::vector<int> onMaster = kinds(0);
  for (int i = 1; i < kMedkitClients; ++i) EXPECT_EQ(kinds(i), onMaster) << "client " << i;
  EXPECT_FALSE(filledPlaces().empty());
  for (int p : filledPlaces()) {
    const MedkitController* m = MedkitController::atPlace(match.world(0), p);
    // Indexed by kind: kind 0 must heal 25, kind 1 50 and kind 2 100.
    const float expected[] = {25.0f, 50.0f, 100.0f};
    EXPECT_EQ(m->healthAmount, expected[m->kind()]) << "place " << p;
  }
}

TEST_F(MedkitsInRoom, AHurtHeroTakesItOnceAndItGoesEverywhere) {
  const std::vector<int> places = filledPlaces();
  ASSERT_FALSE(places.empty());
  const int place = places.front();
  const float amount = MedkitController::atPlace(match.world(0), place)->healthAmount;
  // Client 1's own hero: the touch is decided there, not on the master.
  Character* hero = heroOf(match.world(1), 1);
  ASSERT_NE(hero, nullptr);
  ASSERT_TRUE(hero->isMine());
  HealthController& health = *hero->healthController;
  const PlayerId enemy = test::firstOnTeam(match.world(1), hero->enemyTeam);
  // Takes all but one point of health, so even the smallest medkit has something to heal. The
  // result is read back into `hurt` for the sum further down.
  health.TakeDamage(health.currentHealth - 1.0f, enemy);
  const float hurt = health.currentHealth;
  // Fetched before the touch, since placeOf dereferences the medkit and there is none once it is
  // taken; the second visit reuses the value.
  const Vec3 at = placeOf(place);
  standOn(*hero, at);
  const float healed = std::min(hurt + amount, static_cast<float>(health.maxHealth));
  for (int i = 0; i < kMedkitClients; ++i) {
    EXPECT_EQ(MedkitController::atPlace(match.world(i), place), nullptr) << "client " << i;
    EXPECT_FLOAT_EQ(heroOf(match.world(i), 1)->healthController->currentHealth, healed) << "client " << i;
  }
  // A full hero takes no medkit, so he must be hurt again for the second visit to prove that the
  // place is empty.
  health.TakeDamage(1.0f, enemy);
  standOn(*hero, at);  // nothing is left to take
  EXPECT_FLOAT_EQ(health.currentHealth, healed - 1.0f);
}

// The taker's buffered word goes when he leaves; the master's list of taken places stays.
TEST_F(MedkitsInRoom, AClientJoiningAfterTheTakerLeftSeesItGone) {
  const std::vector<int> places = filledPlaces();
  ASSERT_FALSE(places.empty());
  const int place = places.front();
  Character* hero = heroOf(match.world(1), 1);
  HealthController& health = *hero->healthController;
  health.TakeDamage(health.currentHealth - 1.0f, test::firstOnTeam(match.world(1), hero->enemyTeam));
  standOn(*hero, placeOf(place));
  ASSERT_EQ(MedkitController::atPlace(match.world(0), place), nullptr);
  match.sim().client(1).leaveRoom();
  match.sim().runFor(1.0);

  const int late = match.sim().addClient();
  // The late client gets its systems, scene syncing and the fixture's mode and match time before
  // it joins.
  addClientSystems(match.world(late));
  match.sim().client(late).setAutomaticallySyncScene(true);
  test::prepareMatch(match.world(late), match.actors(), 0, 300);
  ASSERT_TRUE(match.sim().join(late, "match"));
  ASSERT_TRUE(match.sim().runUntil([&] { return MatchRoster::instance(match.world(late)) != nullptr; }, 60.0));
  match.sim().runFor(1.0);
  EXPECT_EQ(kinds(late), kinds(0));
  EXPECT_EQ(kinds(late)[static_cast<std::size_t>(place)], -1);
}

TEST_F(MedkitsInRoom, NeitherADeadNorAFullHeroTakesIt) {
  const std::vector<int> places = filledPlaces();
  ASSERT_FALSE(places.empty());
  const int place = places.front();
  Character* hero = heroOf(match.world(0), 0);
  ASSERT_NE(hero, nullptr);
  const Vec3 at = placeOf(place);
  standOn(*hero, at);  // full health
  EXPECT_NE(MedkitController::atPlace(match.world(0), place), nullptr);
  // The same hero now dies and returns to the same spot. The loop below covers both visits, as a
  // medkit taken on either would be missing.
  hero->healthController->Death(test::firstOnTeam(match.world(0), hero->enemyTeam));
  standOn(*hero, at);
  for (int i = 0; i < kMedkitClients; ++i) {
    EXPECT_NE(MedkitController::atPlace(match.world(i), place), nullptr) << "client " << i;
  }
}

// The message goes out through client 0's copy of a hero that client 1 owns, so sender and owner
// differ. Client 0 must keep its medkit too.
TEST_F(MedkitsInRoom, OnlyTheTakersOwnerCanSayItTookAMedkit) {
  const std::vector<int> places = filledPlaces();
  ASSERT_FALSE(places.empty());
  // Client 0 speaks for client 1's hero.
  heroOf(match.world(0), 1)->heroRPC_Functions->SendPickupMedkit(places.front());
  match.sim().runFor(0.5);
  for (int i = 0; i < kMedkitClients; ++i) {
    EXPECT_NE(MedkitController::atPlace(match.world(i), places.front()), nullptr) << "client " << i;
  }
}

}  // namespace
}  // namespace skirmish
