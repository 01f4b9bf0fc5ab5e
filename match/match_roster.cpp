/*
 * Keeps two linked stores: the list of roster entries and a map of statistics by player id.
 * AddCharacter fills both together, and AddDamage and AddKill then change only the map. Entries
 * are not removed when a hero goes, so team counts and scores still include it. The scores and
 * coins are computed afresh from the records on each call by the two free functions at the top.
 */
#include "match/match_roster.h"

#include <algorithm>
#include <cmath>

#include "frontend/run_state.h"
#include "match/arena_manager.h"
#include "platform/realtime.h"

namespace skirmish {

int teamScore(const std::vector<PlayerRecord>& members) {
  float sum = 0.0f;
  for (const PlayerRecord& p : members) {
    // Only the team's sum is held at 0, so a weak member pulls the others down. Scores of 4.5 (3
    // kills, 250 damage, 1 death) and -1.6 (40 damage, 2 deaths) sum to 2.9 and give 2.
    sum += static_cast<float>(p.kill) + p.damage * 0.01f - static_cast<float>(p.deaths);
  }
  return static_cast<int>(std::max(sum, 0.0f));
}

float matchCoins(const PlayerRecord& p, std::uint16_t maxCoinPerMatch) {
  float x = 50.0f + 10.0f * static_cast<float>(p.kill) + 0.1f * p.damage - static_cast<float>(p.deaths);
  // The cap comes before the floor, so the floor wins. 3 kills, 250 damage and 2 deaths make 50 +
  // 30 + 25 - 2 = 103; a cap of 80 pays 80, a cap of 0 still pays 50.
  if (x > static_cast<float>(maxCoinPerMatch)) x = static_cast<float>(maxCoinPerMatch);
  return std::max(x, 50.0f);
}

void MatchRoster::awake() {
  // The hooks role is claimed only after the first claim succeeds, so a surplus roster does not
  // take it.
  if (world().claimSingleton(*this, SingletonPolicy::KeepFirst))
    world().claimSingleton<RosterHooks>(*this, SingletonPolicy::KeepFirst);
}

void MatchRoster::onDestroy() {
  world().releaseSingleton(*this);
  world().releaseSingleton<RosterHooks>(*this);
}

bool MatchRoster::matchEnded() const {
  const ArenaManager* arena = ArenaManager::instan(world());
  return arena != nullptr && arena->endGame;
}

std::uint16_t MatchRoster::coinLimit() const {
  const RunState* gm = RunState::instan(world());
  // Without a run state the limit is 0, which makes matchCoins pay its floor of 50.
  return gm != nullptr ? gm->maxCoinPerMatch : 0;
}

MatchRoster::Admission MatchRoster::AddCharacter(Character& character) {
  if (matchEnded()) return Admission::Ignored;
  for (const RosterEntry& e : characters_) {
    // Tested before the id: the same hero announced twice would otherwise find its own id taken
    // and be destroyed.
    if (e.character() == &character) return Admission::Ignored;
  }
  if (properties_.count(character.playerID) != 0) {
    world().log().warn("player id {} is taken; destroying the second hero '{}'", character.playerID,
                       character.gameObject().name());
    destroyOverNetwork(character.gameObject());
    return Admission::Rejected;
  }
  // Both stores grow together, so each listed hero has a record from the start.
  characters_.emplace_back(character);
  properties_.emplace(character.playerID, Properties{});
  return Admission::Added;
}

const RosterEntry* MatchRoster::entry(PlayerId playerID) const {
  for (const RosterEntry& e : characters_) {
    if (e.playerID() == playerID) return &e;
  }
  return nullptr;
}

const RosterEntry* MatchRoster::entryInGui(int guiIndex) const {
  for (const RosterEntry& e : characters_) {
    if (e.indexInGui() == guiIndex) return &e;
  }
  return nullptr;
}

Character* MatchRoster::getCharacter(PlayerId playerID) const {
  const RosterEntry* e = entry(playerID);
  return e != nullptr ? e->character() : nullptr;
}

Character* MatchRoster::GetPlayerCharacterInGui(int guiIndex) const {
  const RosterEntry* e = entryInGui(guiIndex);
  return e != nullptr ? e->character() : nullptr;
}

int MatchRoster::GetNumberPlayerInATeam(Team team) const {
  return static_cast<int>(
      std::count_if(characters_.begin(), characters_.end(), [&](const RosterEntry& e) { return e.team() == team; }));
}

int MatchRoster::GetNumberPlayerHeroInATeam(Team team, const std::vector<PlayerId>& playerIDs) const {
  return static_cast<int>(std::count_if(characters_.begin(), characters_.end(), [&](const RosterEntry& e) {
    return e.team() == team && std::find(playerIDs.begin(), playerIDs.end(), e.playerID()) != playerIDs.end();
  }));
}

void MatchRoster::KeepIdentity(const Character& character) {
  for (RosterEntry& e : characters_) {
    if (e.character() == &character) e.keep();
  }
}

const PlayerRecord* MatchRoster::record(PlayerId playerID) const {
  auto it = properties_.find(playerID);
  return it == properties_.end() ? nullptr : &it->second;
}

void MatchRoster::AddDamage(PlayerId playerID, float damage) {
  // Uses find rather than operator[], which would create a record for an unknown id.
  auto it = properties_.find(playerID);
  if (it != properties_.end()) it->second.damage += damage;
}

void MatchRoster::AddKill(PlayerId playerDeathID, PlayerId playerKilledID) {
  if (auto it = properties_.find(playerDeathID); it != properties_.end()) ++it->second.deaths;
  if (playerKilledID == playerDeathID) return;
  if (auto it = properties_.find(playerKilledID); it != properties_.end()) ++it->second.kill;
}

int MatchRoster::GetTeamScore(Team team) const {
  std::vector<Properties> members;
  for (const RosterEntry& e : characters_) {
    if (e.team() != team) continue;
    // Records are gathered in roster order because a float sum can depend on the order of its
    // terms.
    if (const Properties* p = record(e.playerID())) members.push_back(*p);
  }
  return teamScore(members);
}

float MatchRoster::GetPlayerCharacter(PlayerId playerID) const {
  const Properties* p = record(playerID);
  return matchCoins(p != nullptr ? *p : Properties{}, coinLimit());
}

}  // namespace skirmish
