#pragma once
// Heroes in a room of clients on the hub: the match fixture, waited on until every
// client holds the whole roster, with a floor of their own to play on.

#include <vector>

#include "common/types.h"
#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "tests/heroes/hero_stage.h"
#include "tests/match/match_fixture.h"

namespace skirmish::test {

// This client's copy of the hero with that player id.
inline Character* heroOf(World& world, PlayerId id) {
  const MatchRoster* roster = MatchRoster::instance(world);
  return roster != nullptr ? roster->getCharacter(id) : nullptr;
}

// The first hero of the roster on `team`, other than `except`.
inline PlayerId firstOnTeam(World& world, Team team, PlayerId except = kNoPlayer) {
  for (const RosterEntry& e : MatchRoster::instance(world)->characters()) {
    if (e.team() == team && e.playerID() != except) return e.playerID();
  }
  return kNoPlayer;
}

// Every client of `match` holds `heroes` heroes.
inline bool rosterComplete(RoomMatch& match, int clients, std::size_t heroes) {
  for (int i = 0; i < clients; ++i) {
    const MatchRoster* r = MatchRoster::instance(match.world(i));
    if (r == nullptr || r->characters().size() < heroes) return false;
  }
  return true;
}

// Cuts the master's pre-battle countdown to a second (it tells the others when it ends).
inline bool startBattleSoon(RoomMatch& match) {
  if (!match.sim().runUntil(
          [&] {
            const ArenaManager* a = ArenaManager::instan(match.world(0));
            return a != nullptr && a->started();
          },
          60.0)) {
    return false;
  }
  ArenaManager::instan(match.world(0))->timeWaitBattle = 1;
  return true;
}

// Client i's player (player id i): his side and his class.
struct RoomPlayer {
  Team team;
  HeroId hero;
};

// A slab far above the arena and its bots, laid alike in every world.
struct HeroFloor {
  float height = 300.0f;
  float side = 60.0f;
};

// Feet at `feet`, facing `yaw` degrees about the vertical.
inline void place(Character& hero, Vec3 feet, float yaw = 0.0f) {
  hero.transform().setPositionAndRotation(feet, angleAxis(yaw, kUp));
  if (auto* physics = hero.world().system<PhysicsWorld>()) physics->syncTransforms();
}

// A room of one client per player on a floor of its own, in a team fight long enough
// for any test.
class HeroRoom {
 public:
  explicit HeroRoom(int clients, HeroFloor floor = {})
      : match{{.clients = clients, .mode = 0, .matchTime = 300}}, clients_(clients), floor_(floor) {}

  // Seats `players` as the lobby does and waits until every client holds the whole
  // roster; false when the room never filled.
  bool open(const std::vector<RoomPlayer>& players, bool battle = true) {
    if (static_cast<int>(players.size()) != clients() || !match.meet()) return false;
    for (int i = 0; i < clients(); ++i) {
      auto& user = RunState::instan(match.world(i))->user;
      user.team = players[static_cast<std::size_t>(i)].team;
      user.character_use = static_cast<int>(players[static_cast<std::size_t>(i)].hero);
    }
    match.start();
    if (!match.sim().runUntil([&] { return rosterComplete(match, clients(), kRosterSize); }, 60.0)) return false;
    for (int i = 0; i < clients(); ++i) {
      if (battle) arena(match.world(i)).StartBattle();
      addBox(match.world(i), "TestFloor", Vec3(0.0f, floor_.height - 0.5f, 0.0f), Vec3(floor_.side, 1.0f, floor_.side));
    }
    return true;
  }

  int clients() const { return clients_; }
  float floorHeight() const { return floor_.height; }
  // Client `client`'s copy of the hero with that id, or null.
  Character* hero(int client, PlayerId id) { return heroOf(match.world(client), id); }
  // The hero with that id at `feet` on every client that holds him.
  void stand(PlayerId id, Vec3 feet, float yaw = 0.0f) {
    for (int i = 0; i < clients(); ++i) {
      if (Character* h = hero(i, id)) place(*h, feet, yaw);
    }
  }

  RoomMatch match;

 private:
  static constexpr std::size_t kRosterSize = 10;  // the players and the bots that fill the teams
  int clients_;
  HeroFloor floor_;
};

}  // namespace skirmish::test
