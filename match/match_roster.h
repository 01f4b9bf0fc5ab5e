#pragma once
// The arena's roster and statistics: who takes part (players, bots, robots) and how each
// has done, the team scores of the results board and the coins a player earns. Every
// client keeps its own, fed by the same hero announcements, hits and deaths.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "heroes/character.h"
#include "platform/engine.h"

namespace skirmish {

// The statistics of one player id.
struct PlayerRecord {
  float damage = 0.0f;  // dealt to enemies, overkill included
  int kill = 0;
  int deaths = 0;
};

// One roster place. While the hero lives it reads through to it; once the hero's object is
// gone (its owner left) the identity kept for it stays readable and `gone()` says so. The
// identity is kept at admission and again when the hero gets its scoreboard position, so
// the reads, which hit paths make every physics step, copy nothing.
class RosterEntry {
 public:
  explicit RosterEntry(Character& character);

  Character* character() const { return ref_.get(); }
  bool gone() const { return ref_.destroyed(); }
  PlayerId playerID() const { return read(&Character::playerID, &Identity::playerID); }
  Team team() const { return read(&Character::team, &Identity::team); }
  int indexInGui() const { return read(&Character::indexInGui, &Identity::indexInGui); }
  const std::string& characterName() const { return read(&Character::characterName, &Identity::characterName); }
  const std::string& heroName() const { return read(&Character::heroName, &Identity::heroName); }
  bool isROBOT() const { return read(&Character::isROBOT, &Identity::isROBOT); }
  // The kind of damage the hero deals (a departed killer's death type).
  std::uint16_t damageType() const { return read(&Character::damageType, &Identity::damageType); }
  // Takes the live hero's identity as the one kept for after it goes.
  void keep();

 private:
  struct Identity {
    PlayerId playerID = kNoPlayer;
    Team team = kTeamRed;
    int indexInGui = -1;
    std::string characterName;
    std::string heroName;
    bool isROBOT = false;
    std::uint16_t damageType = 0;
  };
  template <class T>
  const T& read(T Character::*live, T Identity::*kept) const {
    const Character* c = ref_.get();
    return c != nullptr ? c->*live : kept_.*kept;
  }

  Ref<Character> ref_;
  Identity kept_;
};

// The arithmetic of the board, in 32-bit float as the clients have always computed it.
// A team's score: sum of kill + damage x 0.01 - deaths over its members in roster order,
// at least 0, truncated.
int teamScore(const std::vector<PlayerRecord>& membersInRosterOrder);
// Coins: 50 + 10 kill + 0.1 damage - deaths, capped at `maxCoinPerMatch`, and never
// below 50 (even when the cap is lower).
float matchCoins(const PlayerRecord& record, std::uint16_t maxCoinPerMatch);

class MatchRoster : public Component {
 public:
  using Properties = PlayerRecord;
  // The scene's instance: the first live one is kept.
  static MatchRoster* instance(World& world) { return world.singleton<MatchRoster>(); }
  void awake() override;
  void onDestroy() override;

  enum class Admission { Added, Ignored, Rejected };
  // Enters a hero. Ignored after the match ended or when this object is already listed;
  // another object with a player id already taken is rejected and destroyed over the
  // network.
  Admission AddCharacter(Character& character);

  // The first roster entry with this id / scoreboard position (live or gone), or null.
  const RosterEntry* entry(PlayerId playerID) const;
  const RosterEntry* entryInGui(int guiIndex) const;
  // The live hero of that entry, or null (not listed, or gone).
  Character* getCharacter(PlayerId playerID) const;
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

  const std::vector<RosterEntry>& characters() const { return characters_; }
  const std::map<PlayerId, Properties>& AllProperties() const { return properties_; }
  const Properties* record(PlayerId playerID) const;

 private:
  bool matchEnded() const;
  std::uint16_t coinLimit() const;

  std::vector<RosterEntry> characters_;
  std::map<PlayerId, Properties> properties_;
};

}  // namespace skirmish
