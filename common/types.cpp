/*
 * Turns match enums into display text by table or switch. The results view string literals, so
 * they stay valid for the whole run.
 */
#include "common/types.h"

#include <array>

namespace skirmish {

std::string_view heroName(HeroId id) {
  // Entries follow the HeroId numbers, so the order here must change together with the enum.
  static constexpr std::array<std::string_view, kHeroCount> names{"Soldier", "Heavy",    "Sniper", "Spy",  "Demoman",
                                                                  "Pyro",    "Engineer", "Scout",  "Medic"};
  const int i = static_cast<int>(id);
  return isHeroId(i) ? names[static_cast<std::size_t>(i)] : std::string_view{};
}

std::string_view modeTitle(GameMode mode) {
  static constexpr std::array<std::string_view, kModeCount> titles{"Competitive", "Capture The Flag", "Robot Waves",
                                                                   "Payload", "Spy Impostor"};
  const int i = static_cast<int>(mode);
  // A number outside the enum, such as 7 cast to GameMode, gives an empty view instead of reading
  // past the table.
  return isGameMode(i) ? titles[static_cast<std::size_t>(i)] : std::string_view{};
}

std::string_view targetName(MessageTarget t) {
  switch (t) {
    case MessageTarget::All:
      return "All";
    case MessageTarget::Others:
      return "Others";
    case MessageTarget::AllBuffered:
      return "AllBuffered";
    case MessageTarget::OthersBuffered:
      return "OthersBuffered";
  }
  return "?";
}

}  // namespace skirmish
