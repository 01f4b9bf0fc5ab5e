#pragma once
// Heroes in a room of clients on the hub: the match fixture, waited on until every
// client holds the whole roster.

#include "heroes/character.h"
#include "heroes/health_controller.h"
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

}  // namespace skirmish::test
