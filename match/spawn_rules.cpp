/*
 * Deals bots and robots without any messages: place i belongs to the client whose room position
 * equals i modulo the player count, so clients with the same input split the places without
 * overlap. The team balancing and dance filter are likewise computed from their arguments alone.
 */
#include "match/spawn_rules.h"

#include <algorithm>
#include <optional>

#include "common/text.h"

namespace skirmish {

namespace {
constexpr int kPlaces = 5;
constexpr int kMaxSpawningPosition = 5;

// The free places of one team and the player id of its first.
struct TeamTopUp {
  Team team = kTeamRed;
  int heroes = 0;
  int firstId = 0;
};

void topUp(const BotShareInput& in, const TeamTopUp& t, std::vector<BotPlacement>& out) {
  for (int i = 0; i <= kPlaces - 1 - t.heroes; ++i) {
    // With 2 red heroes and 1 blue, red's firstId is 23: i runs 0 to 2, giving slots 0 to 2, spawn
    // points 2 to 4 and ids 23 to 25. Blue starts at 26. Five or more heroes leave no places.
    if (i % in.players == in.roomPosition) out.push_back({t.team, i, i + t.heroes, t.firstId + i});
  }
}
}  // namespace

std::vector<BotPlacement> botShare(const BotShareInput& in) {
  std::vector<BotPlacement> out;
  if (in.mode == static_cast<int>(GameMode::Impostor) || in.roomPosition < 0 ||
      in.roomPosition > kMaxSpawningPosition || in.players < 1) {
    return out;
  }
  const int c0 = in.heroesTeam0;
  const int c1 = in.heroesTeam1;
  topUp(in, {.team = kTeamRed, .heroes = c0, .firstId = c0 + c1 + 20}, out);
  if (in.mode != static_cast<int>(GameMode::RobotWaves)) {
    topUp(in, {.team = kTeamBlue, .heroes = c1, .firstId = 25 + c1}, out);
  }
  return out;
}

std::vector<BotPlacement> robotShare(int k, int players) {
  std::vector<BotPlacement> out;
  if (k < 0 || k > kMaxSpawningPosition || players < 1) return out;
  for (int i = 0; i < kPlaces; ++i) {
    if (i % players == k) out.push_back({kTeamBlue, i, i, 40 + i});
  }
  return out;
}

std::vector<Team> balanceTeams(const std::vector<Team>& wanted) {
  std::vector<Team> sides(wanted.size(), kTeamAny);
  int held[2] = {0, 0};
  // All stated choices are counted before anyone is placed. For {0, 0, 3, 3, 3} the sides held are
  // 2 and 0, so the rest get 1, 1 and, on the tie, 0.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!isPlayableTeam(wanted[i])) continue;
    sides[i] = wanted[i];
    ++held[wanted[i]];
  }
  for (Team& side : sides) {
    if (side != kTeamAny) continue;
    side = held[kTeamBlue] < held[kTeamRed] ? kTeamBlue : kTeamRed;
    ++held[side];
  }
  return sides;
}

std::vector<OwnedDance> fittingDances(const std::vector<ItemInstance>& owned,
                                      const std::vector<CatalogueItem>& catalogue, const std::string& heroName) {
  std::vector<OwnedDance> out;
  for (const ItemInstance& item : owned) {
    if (item.itemClass != "dance") continue;
    auto it = std::find_if(catalogue.begin(), catalogue.end(),
                           [&](const CatalogueItem& c) { return c.itemId == item.itemId; });
    if (it == catalogue.end()) continue;
    const auto& tags = it->tags;
    const bool fits = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
      return t == heroName || t == "All" || t == heroName + "2" || t == heroName + "3";
    });
    if (!fits) continue;
    const std::string& id = item.itemId;
    const std::size_t cut = id.find('_');
    // The number before the first "_" is the dance id: "12_wave" gives 12, while "_wave" is
    // skipped.
    if (cut == std::string::npos || cut == 0) continue;
    const std::optional<int> idDance = parseInt(std::string_view(id).substr(0, cut));
    if (!idDance) continue;
    out.push_back({item.displayName, *idDance, id});
  }
  return out;
}

}  // namespace skirmish
