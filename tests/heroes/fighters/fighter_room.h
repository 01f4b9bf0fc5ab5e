#pragma once
// Three players in a room, each on his own client: the fighter (client 0, team 0), an
// enemy (client 1, team 1) and a teammate of the fighter (client 2, team 0), on a floor
// of their own above the arena. Every copy of a hero stands where its owner stands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/types.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "tests/heroes/hero_room.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {

constexpr float kFighterFloor = 300.0f;
constexpr int kFighterClients = 3;
constexpr PlayerId kFighterId = 0;
constexpr PlayerId kEnemyId = 1;
constexpr PlayerId kMateId = 2;

class FighterRoom {
 public:
  bool open(HeroId fighter, HeroId enemy = HeroId::Soldier, HeroId mate = HeroId::Soldier) {
    if (!match.meet()) return false;
    const Team teams[kFighterClients] = {kTeamRed, kTeamBlue, kTeamRed};
    const HeroId heroes[kFighterClients] = {fighter, enemy, mate};
    for (int i = 0; i < kFighterClients; ++i) {
      auto& user = RunState::instan(match.world(i))->user;
      user.team = teams[i];
      user.character_use = static_cast<int>(heroes[i]);
    }
    match.start();
    if (!match.sim().runUntil([&] { return rosterComplete(match, kFighterClients, 10); }, 60.0)) return false;
    for (int i = 0; i < kFighterClients; ++i) {
      arena(match.world(i)).StartBattle();
      addBox(match.world(i), "TestFloor", Vec3(0.0f, kFighterFloor - 0.5f, 0.0f), Vec3(60.0f, 1.0f, 60.0f));
    }
    match.sim().runFor(0.2);
    place(kFighterId, Vec3(0.0f));
    place(kEnemyId, Vec3(30.0f, 0.0f, 0.0f));
    place(kMateId, Vec3(-30.0f, 0.0f, 0.0f));
    match.sim().runFor(0.2);
    return true;
  }

  // The hero with that id on client `client` (its owner is client id).
  Character& hero(PlayerId id, int client) { return *heroOf(match.world(client), id); }
  Character& owned(PlayerId id) { return hero(id, id); }
  HeroController& controller() { return *owned(kFighterId).characterController; }

  // Feet at `spot` above the floor's centre, facing +z, on every client.
  void place(PlayerId id, Vec3 spot) {
    for (int i = 0; i < kFighterClients; ++i) {
      Character& c = hero(id, i);
      c.transform().setPositionAndRotation(spot + Vec3(0.0f, kFighterFloor, 0.0f), kIdentityRotation);
      if (auto* physics = c.world().system<PhysicsWorld>()) physics->syncTransforms();
    }
  }

  // Holds the fighter's fire button for `seconds`, then lets the shots play out.
  void holdFire(double seconds, double after = 3.5) {
    controller().UITouchFireDown();
    match.sim().runFor(seconds);
    controller().UITouchFireUp();
    match.sim().runFor(after);
  }
  // Long enough for exactly one shot of a single-shot weapon.
  double oneShot() { return controller().timeFireDelay + 0.05; }

  int cues(int client, std::string_view clip) { return cueCount(match.world(client), clip); }
  float health(PlayerId id, int client) { return hero(id, client).healthController->currentHealth; }
  float full(PlayerId id) { return static_cast<float>(owned(id).healthController->maxHealth); }
  float credit(int client) {
    const PlayerRecord* r = MatchRoster::instance(match.world(client))->record(kFighterId);
    return r != nullptr ? r->damage : -1.0f;
  }

  RoomMatch match{{.clients = kFighterClients, .mode = 0, .matchTime = 300}};
};

}  // namespace skirmish::test
