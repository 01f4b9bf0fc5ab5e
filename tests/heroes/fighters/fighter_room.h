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

namespace skirmish::test {

constexpr float kFighterFloor = 300.0f;
constexpr int kFighterClients = 3;
constexpr PlayerId kFighterId = 0;
constexpr PlayerId kEnemyId = 1;
constexpr PlayerId kMateId = 2;

class FighterRoom : public HeroRoom {
 public:
  FighterRoom() : HeroRoom(kFighterClients, {.height = kFighterFloor, .side = 60.0f}) {}

  bool open(HeroId fighter, HeroId enemy = HeroId::Soldier, HeroId mate = HeroId::Soldier) {
    if (!HeroRoom::open({{kTeamRed, fighter}, {kTeamBlue, enemy}, {kTeamRed, mate}})) return false;
    match.sim().runFor(0.2);
    place(kFighterId, Vec3(0.0f));
    place(kEnemyId, Vec3(30.0f, 0.0f, 0.0f));
    place(kMateId, Vec3(-30.0f, 0.0f, 0.0f));
    match.sim().runFor(0.2);
    return true;
  }

  // The hero with that id on his owner's client (client id).
  Character& owned(PlayerId id) { return *hero(id, id); }
  HeroController& controller() { return *owned(kFighterId).characterController; }

  // Feet at `spot` above the floor's centre, facing +z, on every client.
  void place(PlayerId id, Vec3 spot) { stand(id, spot + Vec3(0.0f, kFighterFloor, 0.0f)); }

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
  float health(PlayerId id, int client) { return hero(client, id)->healthController->currentHealth; }
  float full(PlayerId id) { return static_cast<float>(owned(id).healthController->maxHealth); }
  float credit(int client) {
    const PlayerRecord* r = MatchRoster::instance(match.world(client))->record(kFighterId);
    return r != nullptr ? r->damage : -1.0f;
  }
};

}  // namespace skirmish::test
