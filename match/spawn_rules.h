#pragma once
// Who spawns what: the bot places a room position deals itself, their spawn points and
// player ids, the robot places, and which owned dances fit a hero. Pure rules, so every
// client that sees the same roster deals the same slots.

#include <string>
#include <vector>

#include "common/types.h"
#include "platform/backend/protocol.h"

namespace skirmish {

struct BotPlacement {
  Team team = kTeamRed;
  int slot = 0;        // place in the team's bot table
  int spawnPoint = 0;  // child of the team's bot spawn points
  PlayerId playerID = kNoPlayer;
};

// What one client knows when it deals itself bots.
struct BotShareInput {
  int mode = 0;
  int roomPosition = -1;  // this client's place in the room's actors; -1 when missing
  int players = 1;        // the room's player count (1 offline)
  int heroesTeam0 = 0;    // heroes in the roster now
  int heroesTeam1 = 0;
};

// The bots a room position spawns. Mode 2 tops up team 0 only; mode 4 has none; positions
// past 5 and a missing position spawn none. Team 0 ids count from the heroes present, so
// they never reach team 1's even when a player's hero is missing.
std::vector<BotPlacement> botShare(const BotShareInput& in);
// The robot places (team 1, slots 0..4, ids 40 + slot) of room position `k`.
std::vector<BotPlacement> robotShare(int k, int players);

// The sides of the room's players from the sides they asked for (0, 1, or 3 for no
// preference), in the order given (every client lists them by actor number, so every
// client deals the same sides). A choice of 0 or 1 is kept; the others join, in turn, the
// side that holds fewer so far (team 0 on a tie), so no side passes five while the other
// has room.
std::vector<Team> balanceTeams(const std::vector<Team>& wanted);

struct OwnedDance {
  std::string displayName;
  int idDance = 0;
  std::string itemId;
};
// Owned dances whose catalogue tags name the hero, "All", or the hero name + "2" / "3".
// A dance missing from the catalogue, or whose id has no number before its first "_",
// gets no button.
std::vector<OwnedDance> fittingDances(const std::vector<ItemInstance>& owned,
                                      const std::vector<CatalogueItem>& catalogue, const std::string& heroName);

}  // namespace skirmish
