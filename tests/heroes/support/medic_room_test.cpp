// The Medic's heal beam between two clients: client 0's Medic, client 1's teammate (or
// enemy) in front of him.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "heroes/classes/medic_controller.h"
#include "heroes/hero_messages.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/realtime/network_view.h"
#include "platform/render.h"
#include "tests/heroes/support/support_room.h"

namespace skirmish::test {
namespace {

// Less than one heal step of 0.6, so a single step would overshoot full health if it were not
// capped.
constexpr float kBelowFull = 0.3f;

// World 0 holds `hero`, the Medic, and `otherCopy`; world 1 holds `other` and `heroCopy`. A beam
// in either world therefore targets the character of its own world. The two Medic pointers stay
// null until openRoom has run.
class MedicRoom : public ::testing::Test {
 protected:
  // Puts the other player ten units ahead, within locking range, with the beam already in hand. It
  // returns void because the ASSERT macros need that.
  void openRoom(bool teammates) {
    ASSERT_NO_FATAL_FAILURE(room.open({HeroId::Medic, HeroId::Soldier, teammates}));
    medic = dynamic_cast<MedicController*>(room.hero->characterController.get());
    medicCopy = dynamic_cast<MedicController*>(room.heroCopy->characterController.get());
    ASSERT_TRUE(medic != nullptr && medicCopy != nullptr) << "the Medic's template carries his class";
    medic->SwitchWeapon(MedicController::kBeam);
    room.place(Vec3(0.0f, kHigh, 0.0f), 10.0f);
    room.settle();
  }
  // The other player a little hurt, on both worlds.
  float hurtOther(float below) {
    // Writes the health in both worlds directly, so no message has to travel before the test
    // begins. The full figure is returned for the caller's sums.
    const float max = room.other->healthController->maxHealth;
    for (Character* c : {room.other, room.otherCopy}) c->healthController->UpdateHealth(max - below);
    return max;
  }
  float otherHealth() const { return room.other->healthController->currentHealth; }
  float otherCopyHealth() const { return room.otherCopy->healthController->currentHealth; }
  BeamEffect& beam(MedicController& m, int view) { return *m.medigunLineRender[static_cast<std::size_t>(view)]; }

  SupportRoom room;
  MedicController* medic = nullptr;
  MedicController* medicCopy = nullptr;
};

class MedicWithTeammate : public MedicRoom {
 protected:
  // An ASSERT that fails inside openRoom leaves only that function; this wrapper makes SetUp stop
  // as well.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(openRoom(true)); }
};

class MedicWithEnemy : public MedicRoom {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(openRoom(false)); }
};

// Follows one beam from press to release in both worlds: the lock, the line drawn, the heal and
// the fade.
TEST_F(MedicWithTeammate, TheBeamHealsATeammateOwnedByTheOtherWorldToExactlyFull) {
  const float max = hurtOther(kBelowFull);
  medic->UITouchFireDown();
  room.run(0.3);
  EXPECT_EQ(medic->target.get(), room.otherCopy);
  EXPECT_EQ(medicCopy->target.get(), room.other) << "the copy's beam points at him too";
  EXPECT_TRUE(beam(*medic, MedicController::kFirstPerson).showing());
  EXPECT_TRUE(beam(*medicCopy, MedicController::kThirdPerson).showing());
  EXPECT_NEAR(glm::distance(beam(*medicCopy, MedicController::kThirdPerson).endPoint(),
                            room.other->transform().position() + Vec3(0.0f, 2.0f, 0.0f)),
              0.0f, 0.01f);
  // The missing 0.3 is less than one step, yet the beam stays on for many more frames, so the cap
  // is tested again and again.
  room.run(0.5);
  EXPECT_FLOAT_EQ(otherHealth(), max) << "full on the world that owns him, not above";
  EXPECT_FLOAT_EQ(otherCopyHealth(), max);

  medic->UITouchFireUp();
  room.run(1.0);
  EXPECT_FALSE(medic->beaming());
  EXPECT_FALSE(medicCopy->beaming());
  EXPECT_FALSE(beam(*medicCopy, MedicController::kThirdPerson).showing()) << "faded out";
  EXPECT_FALSE(medicCopy->target.alive());
  EXPECT_FLOAT_EQ(otherHealth(), max);
}

// The first teammate in front within 30 units and 30 degrees is locked; once locked he is
// kept until 35 units or out of the cone.
TEST_F(MedicWithTeammate, TheBeamLocksAndKeepsByDistanceAndAngle) {
  struct Spot {
    float distance;
    float degrees;
  };
  struct Case {
    const char* name;
    Spot first;
    bool lockedFirst;
    Spot then;
    bool lockedThen;
  };
  // Locking and keeping have different limits. At 34 units a teammate is too far to be picked up,
  // but one already locked stays locked. At 36 he is lost and is also too far to be found again.
  const std::vector<Case> cases = {
      {"25 units at 40 degrees is outside the cone", {25.0f, 40.0f}, false, {25.0f, 40.0f}, false},
      {"29 units at 29 degrees is inside", {29.0f, 29.0f}, true, {29.0f, 29.0f}, true},
      {"31 units ahead is too far to lock", {31.0f, 0.0f}, false, {31.0f, 0.0f}, false},
      {"a locked teammate is kept at 34 units", {10.0f, 0.0f}, true, {34.0f, 0.0f}, true},
      {"and dropped at 36 units", {10.0f, 0.0f}, true, {36.0f, 0.0f}, false},
      {"and dropped at 35 degrees", {20.0f, 0.0f}, true, {20.0f, 35.0f}, false},
  };
  const Vec3 at(0.0f, kHigh, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room.place(at, c.first.distance, c.first.degrees);
    // The new positions need time to settle in both worlds before fire is pressed.
    room.run(0.2);
    medic->UITouchFireDown();
    room.run(0.2);
    EXPECT_EQ(medic->target.alive(), c.lockedFirst);
    // Fire is still held during the move, so this tests whether the existing lock survives.
    room.place(at, c.then.distance, c.then.degrees);
    room.run(0.2);
    EXPECT_EQ(medic->target.alive(), c.lockedThen);
    EXPECT_EQ(medicCopy->target.alive(), c.lockedThen) << "the copy follows the Medic's word";
    // Letting go ends the lock, so the next case starts without a target.
    medic->UITouchFireUp();
    room.run(0.2);
  }
}

TEST_F(MedicWithTeammate, WithNobodyInFrontTheBeamSaysSoEveryFrameAndHealsNobody) {
  const float max = hurtOther(kBelowFull);
  // At 90 degrees he is far outside the 30-degree cone, however near he stands.
  room.place(Vec3(0.0f, kHigh, 0.0f), 10.0f, 90.0f);
  room.run(0.2);
  // Client 1 records what reaches it and applies it as its receiver would.
  std::vector<int> ids;
  room.heroCopy->view->handle<int, float>(*medicCopy, "RPC_SetMedicTarget",
                                          [&](int id, float health, const MessageInfo&) {
                                            ids.push_back(id);
                                            medicCopy->SetTargetMedicgun(id, health);
                                          });
  medic->UITouchFireDown();
  const int frames = 60;
  // Steps are made one by one so that the words received can be counted against the frames.
  for (int i = 0; i < frames; ++i) room.match.sim().step();
  medic->UITouchFireUp();
  room.run(0.5);
  // Two frames of slack allow for words not sent or not yet counted at the edges of the press.
  EXPECT_GE(static_cast<int>(ids.size()), frames - 2) << "one word a frame";
  for (int id : ids) EXPECT_EQ(id, -1);
  EXPECT_FALSE(medicCopy->target.alive());
  EXPECT_FLOAT_EQ(otherHealth(), max - kBelowFull);
  EXPECT_FLOAT_EQ(otherCopyHealth(), max - kBelowFull);
}

TEST_F(MedicWithTeammate, TheBeamGoesOffEverywhereOnAWeaponSwitchAndOnDeath) {
  medic->UITouchFireDown();
  room.run(0.3);
  ASSERT_TRUE(medicCopy->beaming());
  // Fire is not released before the switch, so the switch itself has to end the beam and tell the
  // other client.
  medic->SwitchWeapon(MedicController::kGun);
  room.run(0.3);
  EXPECT_FALSE(medic->beaming());
  EXPECT_FALSE(medicCopy->beaming()) << "a switch while held ends the beam for everyone";
  EXPECT_FALSE(medicCopy->target.alive());
  // Releases the old press, so that the next UITouchFireDown counts as a new one.
  medic->UITouchFireUp();

  medic->SwitchWeapon(MedicController::kBeam);
  medic->UITouchFireDown();
  room.run(0.3);
  ASSERT_TRUE(medicCopy->beaming());
  room.hero->healthController->Death(room.hero->playerID);
  room.run(0.3);
  EXPECT_FALSE(medic->beaming());
  EXPECT_FALSE(medicCopy->beaming()) << "a Medic who dies with fire held takes his beam with him";
  EXPECT_FALSE(medic->FPSAnimators[MedicController::kBeam]->getBool("Fire")) << "the arms let go too";
}

TEST_F(MedicWithTeammate, TheMatchEndWithFireHeldEndsTheBeamEverywhere) {
  // Twenty points are more than the beam can heal before the checks: half a second at 0.6 a frame
  // is at most 18. He is therefore still hurt afterwards, and unchanged health proves that healing
  // stopped instead of merely reaching full.
  const float max = hurtOther(20.0f);
  medic->UITouchFireDown();
  room.run(0.2);
  ASSERT_TRUE(medicCopy->beaming());
  for (int i = 0; i < 2; ++i) arena(room.match.world(i)).BeginEndGame();
  room.run(0.3);
  EXPECT_FALSE(medic->beaming());
  EXPECT_FALSE(medicCopy->beaming()) << "off for everyone";
  EXPECT_FALSE(medic->shooting());
  const float after = otherHealth();
  room.run(1.0);
  EXPECT_FALSE(beam(*medicCopy, MedicController::kThirdPerson).showing()) << "faded out";
  EXPECT_EQ(otherHealth(), after) << "no heal after the end";
  EXPECT_LT(after, max);
}

// Words from a Medic's client heal the owner's hero at most one step a frame at 60 frames a
// second, however many arrive.
TEST_F(MedicWithTeammate, AFloodOfHealWordsHealsABoundedNumberOfSteps) {
  // Eighty points leave room for both rounds of healing, 36 and then 6, without the cap at full
  // health hiding the limit.
  const float max = hurtOther(80.0f);
  HeroMessages& say = *room.hero->heroRPC_Functions;
  // All the words leave without a step between them. Were each one honoured, they would be worth
  // 300 points.
  for (int i = 0; i < 500; ++i) say.SendtargetMedicgun(room.other->playerID, max);
  room.run(0.1);
  const float healed = otherHealth() - (max - 80.0f);
  EXPECT_NEAR(healed, 60 * 0.6f, 1e-3f);  // at most 60 steps of 0.6 a second
  // After a second the allowance has recovered, so all ten new words count and add 6.
  room.run(1.0);
  for (int i = 0; i < 10; ++i) say.SendtargetMedicgun(room.other->playerID, max);
  room.run(0.1);
  EXPECT_NEAR(otherHealth() - (max - 80.0f), healed + 10 * 0.6f, 1e-3f) << "a second later he heals again";
}

// Of two teammates in front, the beam takes the first in roster order, even the farther.
TEST_F(MedicWithTeammate, TheBeamTakesTheFirstTeammateInRosterOrder) {
  World& world = room.match.world(0);
  std::vector<Character*> mates;
  for (const RosterEntry& e : MatchRoster::instance(world)->characters()) {
    Character* c = e.character();
    // Keeps roster order and leaves out the Medic himself, enemies, the dead and entries without a
    // character.
    if (c != nullptr && c != room.hero && c->team == room.hero->team && !c->death) mates.push_back(c);
  }
  ASSERT_GE(mates.size(), 2u);
  const Vec3 at = room.hero->transform().position();
  // The first in the roster goes to 20 units and the second to 10, so taking the nearest would
  // give a different answer from taking the first.
  for (const auto& [mate, ahead] : {std::pair{mates[0], 20.0f}, std::pair{mates[1], 10.0f}}) {
    mate->transform().setPositionAndRotation(at + Vec3(0.0f, 0.0f, ahead), kIdentityRotation);
  }
  // No step runs between moving the teammates and checking the target, so the physics world has to
  // be given the new positions by hand.
  world.system<PhysicsWorld>()->syncTransforms();
  medic->UITouchFireDown();
  // The lock is expected as soon as fire is pressed, before any frame has run.
  EXPECT_EQ(medic->target.get(), mates[0]) << "the first qualifying one, not the nearest";
  medic->UITouchFireUp();
}

TEST_F(MedicWithTeammate, ATargetWhoseObjectIsDestroyedIsDropped) {
  medic->UITouchFireDown();
  room.run(0.2);
  ASSERT_EQ(medic->target.get(), room.otherCopy);
  room.match.world(0).destroy(room.otherCopy->gameObject());
  // Cleared so that nothing later in the test reaches the destroyed hero through the room.
  room.otherCopy = nullptr;
  room.run(0.2);
  EXPECT_FALSE(medic->target.alive());
  EXPECT_TRUE(medic->beaming()) << "still searching";
  medic->UITouchFireUp();
}

TEST_F(MedicWithTeammate, ATargetThatDiesIsDropped) {
  medic->UITouchFireDown();
  room.run(0.3);
  ASSERT_EQ(medic->target.get(), room.otherCopy);
  // He dies in the world that owns him; the Medic's world learns of it during the next 0.3 s and
  // must then let go.
  room.other->healthController->Death(room.other->playerID);
  room.run(0.3);
  EXPECT_FALSE(medic->target.alive());
  EXPECT_FALSE(medicCopy->target.alive());
  EXPECT_TRUE(medic->beaming()) << "the beam itself stays on, searching";
  medic->UITouchFireUp();
}

// What the Medic's client says is checked where it arrives: the healed hero's owner heals
// one step on its own figure, and nobody heals a hero who is gone, dead or an enemy.
TEST_F(MedicWithTeammate, TheHealedHerosOwnerChecksTheWordAndHealsOneStep) {
  HeroMessages& say = *room.hero->heroRPC_Functions;
  const float max = hurtOther(10.0f);
  // The reported figure of 1 is deliberately far off. The owner ignores it and adds one step to
  // his own value: with a maximum of 100, 90 becomes 90.6.
  say.SendtargetMedicgun(room.other->playerID, 1.0f);
  room.run(0.1);
  EXPECT_FLOAT_EQ(otherHealth(), max - 10.0f + 0.6f) << "one step on his own figure, not the stale one";
  EXPECT_EQ(medicCopy->target.get(), room.other);

  const PlayerId enemy = firstOnTeam(room.match.world(1), kTeamBlue);
  Character* enemyHere = heroOf(room.match.world(1), enemy);
  ASSERT_NE(enemyHere, nullptr);
  // Half health leaves room to heal, so an unchanged 50 shows that the word was refused and not
  // that there was nothing to add.
  enemyHere->healthController->UpdateHealth(50.0f);
  say.SendtargetMedicgun(enemy, 100.0f);
  room.run(0.1);
  EXPECT_FLOAT_EQ(enemyHere->healthController->currentHealth, 50.0f) << "an enemy is not healed";
  EXPECT_FALSE(medicCopy->target.alive());

  say.SendtargetMedicgun(999, 100.0f);
  room.run(0.1);
  EXPECT_FALSE(medicCopy->target.alive()) << "nobody by that id";

  room.other->healthController->Death(room.other->playerID);
  room.run(0.1);
  // Read after the death has been processed, so the comparison does not depend on what value death
  // leaves behind.
  const float deadHealth = otherHealth();
  say.SendtargetMedicgun(room.other->playerID, static_cast<float>(max));
  room.run(0.1);
  EXPECT_FLOAT_EQ(otherHealth(), deadHealth) << "the dead are not healed";
  EXPECT_FALSE(medicCopy->target.alive());
}

// A client that owns neither takes the reported figure, kept within [0, maxHealth].
TEST_F(MedicWithTeammate, OtherClientsTakeTheReportedHealthWithinItsRange) {
  const float max = room.otherCopy->healthController->maxHealth;
  for (const auto& [reported, shown] : {std::pair{40.0f, 40.0f}, std::pair{1.0e6f, max}, std::pair{-5.0f, 0.0f}}) {
    // Called directly in the Medic's world, where the healed hero is a copy, so no message has to
    // travel. One million is cut to the maximum and -5 is raised to 0.
    medic->SetTargetMedicgun(room.other->playerID, reported);
    EXPECT_FLOAT_EQ(otherCopyHealth(), shown) << reported;
  }
}

// Impostor mode: the living cannot see ghosts, so a living Medic never beams one.
TEST_F(MedicWithTeammate, ALivingMedicNeverLocksOntoAGhost) {
  // Setting the flag in world 0 is enough, because the Medic's own world chooses the target.
  room.otherCopy->healthController->isGhost = true;
  medic->UITouchFireDown();
  room.run(0.3);
  EXPECT_FALSE(medic->target.alive());
  // Fire is still held, so the search goes on and must find the ghost without a new press once the
  // Medic is one too.
  room.hero->healthController->isGhost = true;
  room.run(0.3);
  EXPECT_EQ(medic->target.get(), room.otherCopy) << "one ghost may beam another";
  medic->UITouchFireUp();
}

// The enemy stands ten units straight ahead and is hurt, so his team alone keeps the beam from
// locking.
TEST_F(MedicWithEnemy, TheBeamNeverLocksOntoAnEnemy) {
  const float max = hurtOther(kBelowFull);
  medic->UITouchFireDown();
  room.run(0.5);
  EXPECT_FALSE(medic->target.alive());
  medic->UITouchFireUp();
  room.run(0.3);
  EXPECT_FLOAT_EQ(otherHealth(), max - kBelowFull);
  EXPECT_FLOAT_EQ(otherCopyHealth(), max - kBelowFull);
}

}  // namespace
}  // namespace skirmish::test
