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

// The bots that room position `k` of `players` spawns when the roster holds `c0` and `c1`
// heroes in teams 0 and 1. Mode 2 tops up team 0 only; mode 4 has none; positions past 5
// and a missing position (-1) spawn none. Team 0 ids count from the heroes present, so
// they never reach team 1's even when a player's hero is missing.
std::vector<BotPlacement> botShare(int mode, int k, int players, int c0, int c1);
// The robot places (team 1, slots 0..4, ids 40 + slot) of room position `k`.
std::vector<BotPlacement> robotShare(int k, int players);

struct DanceButton {
  std::string displayName;
  int idDance = 0;
  std::string itemId;
};
// Owned dances whose catalogue tags name the hero, "All", or the hero name + "2" / "3".
// A dance missing from the catalogue, or whose id has no number before its first "_",
// gets no button.
std::vector<DanceButton> fittingDances(const std::vector<ItemInstance>& owned,
                                       const std::vector<CatalogueItem>& catalogue, const std::string& heroName);

}  // namespace skirmish
