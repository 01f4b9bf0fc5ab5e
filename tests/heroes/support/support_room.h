#pragma once
// Two clients' players on a floor of their own, far above the arena: client 0 plays the
// class under test, client 1 an enemy or a teammate standing ahead of him. Each world
// shows both heroes at the same places.

#include <gtest/gtest.h>

#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "tests/heroes/hero_room.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {

constexpr int kSoldierId = 0;
constexpr int kSniperId = 2;
constexpr int kSpyId = 3;
constexpr int kMedicId = 8;
constexpr float kHigh = 300.0f;  // the test floor's height

struct SupportRoomSetup {
  int hero = kMedicId;     // client 0's player
  int other = kSoldierId;  // client 1's player
  bool teammates = false;
  bool battle = true;  // started at once
};

class SupportRoom {
 public:
  // Call from the test's SetUp with ASSERT_NO_FATAL_FAILURE.
  void open(SupportRoomSetup setup) {
    ASSERT_TRUE(match.meet());
    for (int i = 0; i < 2; ++i) {
      auto& user = RunState::instan(match.world(i))->user;
      user.team = setup.teammates ? kTeamRed : i;
      user.character_use = i == 0 ? setup.hero : setup.other;
    }
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
    for (int i = 0; i < 2; ++i) {
      if (setup.battle) arena(match.world(i)).StartBattle();
      addBox(match.world(i), "TestFloor", Vec3(0.0f, kHigh - 0.5f, 0.0f), Vec3(100.0f, 1.0f, 100.0f));
    }
    hero = arena(match.world(0)).playerCharacter.get();
    other = arena(match.world(1)).playerCharacter.get();
    ASSERT_TRUE(hero != nullptr && other != nullptr);
    ASSERT_TRUE(hero->isMine() && other->isMine());
    ASSERT_EQ(hero->heroID, setup.hero);
    heroCopy = heroOf(match.world(1), hero->playerID);
    otherCopy = heroOf(match.world(0), other->playerID);
    ASSERT_TRUE(heroCopy != nullptr && otherCopy != nullptr);
    place(Vec3(0.0f, kHigh, 0.0f), 0.0f);
    settle();
  }

  // Client 0's hero stands at `at`; the other one `distance` ahead of him, `degrees` to
  // his right, on both worlds.
  void place(Vec3 at, float distance, float degrees = 0.0f) {
    const float a = glm::radians(degrees);
    const Vec3 ahead = at + distance * Vec3(std::sin(a), 0.0f, std::cos(a));
    for (Character* c : {hero, heroCopy}) put(*c, at);
    for (Character* c : {other, otherCopy}) put(*c, ahead);
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      match.sim().step();
      for (Character* c : {hero, other}) c->gameObject().getComponent<CharacterMovement>()->Move(Vec3(0.0f));
    }
  }
  void run(double seconds) { match.sim().runFor(seconds); }
  // Holds fire on client 0's hero for `seconds`, then lets go.
  void fire(double seconds) {
    hero->characterController->UITouchFireDown();
    run(seconds);
    hero->characterController->UITouchFireUp();
  }
  float credit(int client, PlayerId id) { return MatchRoster::instance(match.world(client))->record(id)->damage; }

  RoomMatch match{{.clients = 2, .mode = 0, .matchTime = 300}};
  Character* hero = nullptr;       // client 0's player, on client 0
  Character* heroCopy = nullptr;   // ... on client 1
  Character* other = nullptr;      // client 1's player, on client 1
  Character* otherCopy = nullptr;  // ... on client 0

 private:
  static void put(Character& c, Vec3 feet) {
    c.transform().setPositionAndRotation(feet, kIdentityRotation);
    if (auto* physics = c.world().system<PhysicsWorld>()) physics->syncTransforms();
  }
};

}  // namespace skirmish::test
