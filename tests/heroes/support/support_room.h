#pragma once
// Two clients' players on a floor of their own, far above the arena: client 0 plays the
// class under test, client 1 an enemy or a teammate standing ahead of him. Each world
// shows both heroes at the same places.

#include <gtest/gtest.h>

#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {

constexpr float kHigh = 300.0f;  // the test floor's height

struct SupportRoomSetup {
  HeroId hero = HeroId::Medic;     // client 0's player
  HeroId other = HeroId::Soldier;  // client 1's player
  bool teammates = false;
  bool battle = true;  // started at once
};

class SupportRoom : public HeroRoom {
 public:
  SupportRoom() : HeroRoom(2, {.height = kHigh, .side = 100.0f}) {}

  // Call from the test's SetUp with ASSERT_NO_FATAL_FAILURE.
  void open(SupportRoomSetup setup) {
    ASSERT_TRUE(
        HeroRoom::open({{kTeamRed, setup.hero}, {setup.teammates ? kTeamRed : kTeamBlue, setup.other}}, setup.battle));
    hero = arena(match.world(0)).playerCharacter.get();
    other = arena(match.world(1)).playerCharacter.get();
    ASSERT_TRUE(hero != nullptr && other != nullptr);
    ASSERT_TRUE(hero->isMine() && other->isMine());
    ASSERT_EQ(hero->heroID, static_cast<int>(setup.hero));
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
    for (Character* c : {hero, heroCopy}) skirmish::test::place(*c, at);
    for (Character* c : {other, otherCopy}) skirmish::test::place(*c, ahead);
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

  Character* hero = nullptr;       // client 0's player, on client 0
  Character* heroCopy = nullptr;   // ... on client 1
  Character* other = nullptr;      // client 1's player, on client 1
  Character* otherCopy = nullptr;  // ... on client 0
};

}  // namespace skirmish::test
