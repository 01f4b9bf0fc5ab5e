#pragma once
// The arena's roster and statistics: who takes part (players, bots, robots) and how each
// has done, the team scores of the results board and the coins a player earns. Every
// client keeps its own, fed by the same hero announcements, hits and deaths.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "heroes/match_hooks.h"
#include "platform/engine.h"

namespace skirmish {

// The statistics of one player id.
struct PlayerRecord {
  float damage = 0.0f;  // dealt to enemies, overkill included
  int kill = 0;
  int deaths = 0;
};

// The arithmetic of the board, in 32-bit float as the clients have always computed it.
// A team's score: sum of kill + damage x 0.01 - deaths over its members in roster order,
// at least 0, truncated.
int teamScore(const std::vector<PlayerRecord>& membersInRosterOrder);
// Coins: 50 + 10 kill + 0.1 damage - deaths, capped at `maxCoinPerMatch`, and never
// below 50 (even when the cap is lower).
float matchCoins(const PlayerRecord& record, std::uint16_t maxCoinPerMatch);

class MatchRoster : public RosterHooks {
 public:
  using Properties = PlayerRecord;
  // The scene's instance: the first live one is kept.
  static MatchRoster* instance(World& world) { return world.singleton<MatchRoster>(); }
  void awake() override;
  void onDestroy() override;

  // Enters a hero. Ignored after the match ended or when this object is already listed;
  // another object with a player id already taken is rejected and destroyed over the
  // network.
  Admission AddCharacter(Character& character) override;

  // The first roster entry with this id / scoreboard position (live or gone), or null.
  const RosterEntry* entry(PlayerId playerID) const override;
  const RosterEntry* entryInGui(int guiIndex) const;
  // The live hero of that entry, or null (not listed, or gone).
  Character* getCharacter(PlayerId playerID) const override;
  Character* GetPlayerCharacterInGui(int guiIndex) const;
  // Roster members of the team, players and bots, gone ones included.
  int GetNumberPlayerInATeam(Team team) const;
  // Roster members of the team whose player id is one of `playerIDs` (the room's
  // players), gone ones included: bots and robots left out.
  int GetNumberPlayerHeroInATeam(Team team, const std::vector<PlayerId>& playerIDs) const;
  // The hero's scoreboard position was given: keep it for after the hero goes.
  void KeepIdentity(const Character& character);

  // Both change nothing for an id without a record. A death whose killer is the victim
  // (a fall into the kill zone) counts the death only.
  void AddDamage(PlayerId playerID, float damage);
  void AddKill(PlayerId playerDeathID, PlayerId playerKilledID);

  int GetTeamScore(Team team) const;
  // The coins of this player's match under the remote limit; an id without a record
  // earns what an empty record would, and no record is made.
  float GetPlayerCharacter(PlayerId playerID) const;

  const std::vector<RosterEntry>& characters() const override { return characters_; }
  const std::map<PlayerId, Properties>& AllProperties() const { return properties_; }
  const Properties* record(PlayerId playerID) const;

 private:
  bool matchEnded() const;
  std::uint16_t coinLimit() const;

  std::vector<RosterEntry> characters_;
  std::map<PlayerId, Properties> properties_;
};

}  // namespace skirmish
