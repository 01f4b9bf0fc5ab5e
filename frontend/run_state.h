#pragma once
// The persistent manager of a run: the signed-in player, the remote configuration, the
// bot nickname list and the set-up of the next match that the home screen and the lobby
// prepare for the arena. It survives every scene load; a second instance made by a later
// load replaces the older one.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "platform/backend/protocol.h"
#include "platform/engine.h"

namespace skirmish {

// The player property the room lobby keeps for each player's side: 0, 1, or 3 for no
// preference (`User::team`).
inline constexpr std::string_view kPlayerTeamProperty = "PlayerTeam";

class RunState : public Component {
 public:
  struct User {
    std::string userID;
    std::string username = "Loading...";
    int coin = 0;
    int diamond = 0;
    int character_use = 0;
    std::string helmet;
    std::string misc;
    std::array<int, 5> matchs{};
    int day_last = 0;
    std::vector<ItemInstance> userItems;
    int team = kTeamAny;
  };

  static RunState* instan(World& world) { return world.singleton<RunState>(); }

  void configure(ConfigReader& config) override;
  void awake() override;

  // Reads the remote configuration in its fixed key order; a missing key or a value that
  // does not parse ends the reading there, later keys keep their values. Returns how many
  // keys were taken.
  int applyRemoteConfig(const std::map<std::string, std::string>& title);

  std::string version;
  User user;
  bool testArena = false;
  std::uint16_t diamondPerAds = 0;
  std::uint16_t diamondDaily = 0;
  std::uint16_t maxCoinPerMatch = 0;
  std::uint16_t giveTaunt = 0;
  std::uint16_t QC = 0;
  std::vector<int> matchTime;  // seconds per game mode; at least 5 entries
  std::vector<std::string> names;
  double timeAddDiamond = -5.0;
  int maxPlayer = 10;
  std::string inviteLink;
  std::vector<CatalogueItem> allItems;
  bool showedPanelQC = false;
  bool autoMatching = false;
  std::vector<int> roomActors;
  std::vector<int> roomPlayer;
  int numberImposter = 1;
  std::string donateLink;
  int indexItemBuy = 0;

 private:
  void loadDefaults();
};

}  // namespace skirmish
