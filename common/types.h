#pragma once
// Shared identities of a match: who a hero is, which side it plays, which mode runs.

#include <cstdint>
#include <string_view>

namespace skirmish {

// Unique per hero within a match. Humans: by actor (`humanPlayerId`); bots and robots get the
// ranges worked out at spawn time. Every message that names a hero carries it.
using PlayerId = int;
constexpr PlayerId kNoPlayer = -1;

constexpr int kMaxRoomPlayers = 10;
constexpr PlayerId kBombCarrierId = 10;
// Bots: team 0 from 20 + the heroes present, team 1 from 25 + its players; team 0's last
// is 24 + team 1's players, so a room of ten reaches 34.
constexpr PlayerId kFirstBotId = 20;
constexpr PlayerId kLastBotId = 24 + kMaxRoomPlayers;
constexpr PlayerId kFirstRobotId = 40;
constexpr int kRobotCount = 5;
// Actor numbers are never reused, so a room where players left and others joined hands
// out actors past 10: their actor - 1 would meet the carrier's and the bots' ids.
constexpr PlayerId kFirstLateHumanId = 100;
constexpr PlayerId humanPlayerId(int actor) { return actor <= kMaxRoomPlayers ? actor - 1 : kFirstLateHumanId + actor; }
// The ids a hero spawned by the match for no actor of its own can carry.
constexpr bool isBotOrRobotId(PlayerId id) {
  return id == kBombCarrierId || (id >= kFirstBotId && id <= kLastBotId) ||
         (id >= kFirstRobotId && id < kFirstRobotId + kRobotCount);
}

// 0 red, 1 blue; the front end uses 3 for "no preference".
using Team = int;
constexpr Team kTeamRed = 0;
constexpr Team kTeamBlue = 1;
constexpr Team kTeamAny = 3;
constexpr bool isPlayableTeam(int team) { return team == kTeamRed || team == kTeamBlue; }

// Index of a hero template in an arena's hero list and in the shop. Fixed for good:
// stored profiles and the shop index by these numbers.
enum class HeroId : int {
  Soldier = 0,
  Heavy = 1,
  Sniper = 2,
  Spy = 3,
  Demoman = 4,
  Pyro = 5,
  Engineer = 6,
  Scout = 7,
  Medic = 8,
};
constexpr int kHeroCount = 9;
constexpr bool isHeroId(int id) { return id >= 0 && id < kHeroCount; }
std::string_view heroName(HeroId id);

// The integer `gameMode`; arena scene index = mode + 2.
enum class GameMode : int {
  TeamFight = 0,
  CaptureTheFlag = 1,
  RobotWaves = 2,
  Payload = 3,
  Impostor = 4,
};
constexpr int kModeCount = 5;
constexpr bool isGameMode(int mode) { return mode >= 0 && mode < kModeCount; }
constexpr int arenaSceneIndex(GameMode mode) { return static_cast<int>(mode) + 2; }
// The name players see ("Competitive", "Capture The Flag", ...).
std::string_view modeTitle(GameMode mode);

// Build indices of the scenes that are not arenas.
constexpr int kLoginScene = 0;
constexpr int kHomeScene = 1;

// Who receives a network message. The buffered forms are kept by the room and handed to
// clients that arrive later.
enum class MessageTarget : std::uint8_t { All = 0, Others = 1, AllBuffered = 2, OthersBuffered = 3 };
constexpr bool isBuffered(MessageTarget t) {
  return t == MessageTarget::AllBuffered || t == MessageTarget::OthersBuffered;
}
constexpr bool reachesSender(MessageTarget t) { return t == MessageTarget::All || t == MessageTarget::AllBuffered; }
std::string_view targetName(MessageTarget t);

}  // namespace skirmish
