#include "frontend/run_state.h"

#include <charconv>
#include <limits>

#include "platform/backend/seed_data.h"

namespace skirmish {

namespace {
template <class T>
bool parseNumber(const std::map<std::string, std::string>& title, const std::string& key, T& out) {
  auto it = title.find(key);
  if (it == title.end()) return false;
  const std::string& s = it->second;
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return false;
  out = value;
  return true;
}

bool readText(const std::map<std::string, std::string>& title, const std::string& key, std::string& out) {
  auto it = title.find(key);
  if (it == title.end()) return false;
  out = it->second;
  return true;
}
}  // namespace

void RunState::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("testArena", testArena);
  config.get("matchTime", matchTime);
  config.get("maxPlayer", maxPlayer);
  config.get("inviteLink", inviteLink);
  config.get("donateLink", donateLink);
}

void RunState::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  gameObject().dontDestroyOnLoad();
  version = world().appVersion();
  timeAddDiamond = -5.0;
  if (matchTime.size() < 5) matchTime.assign(8, 0);
  loadDefaults();
  if (testArena) {
    maxCoinPerMatch = 200;
    user.character_use = 5;
    const std::array<int, 5> times{150, 300, 300, 300, 300};
    for (std::size_t i = 0; i < times.size(); ++i) matchTime[i] = times[i];
  }
}

void RunState::loadDefaults() {
  // The values a run plays with until the backend's configuration arrives.
  const auto folder = world().assets().root() / "config";
  if (auto title = loadTitleDataFile(folder / "title_data.json")) {
    applyRemoteConfig(title.value());
  } else {
    world().log().error("default remote configuration: {}", title.error());
  }
  if (auto file = world().assets().file("config/bot_names.json");
      file && file.value()->contains("names") && (*file.value())["names"].is_array()) {
    names.clear();
    for (const auto& n : (*file.value())["names"]) {
      if (n.is_string()) names.push_back(n.get<std::string>());
    }
  } else {
    world().log().error("bot nickname list missing: config/bot_names.json");
  }
}

int RunState::applyRemoteConfig(const std::map<std::string, std::string>& title) {
  int taken = 0;
  if (matchTime.size() < 5) matchTime.resize(8, 0);
  auto u16 = [&](const char* key, std::uint16_t& out) { return parseNumber(title, key, out); };
  if (!u16("diamond_per_ads", diamondPerAds)) return taken;
  ++taken;
  if (!u16("diamonds_daily", diamondDaily)) return taken;
  ++taken;
  if (!u16("max_coin_per_match", maxCoinPerMatch)) return taken;
  ++taken;
  std::string showQC;
  if (!readText(title, "showQC", showQC)) return taken;
  showedPanelQC = showQC != "1";
  ++taken;
  if (!u16("give_taunt", giveTaunt)) return taken;
  ++taken;
  if (!readText(title, "donate_link", donateLink)) return taken;
  ++taken;
  if (!u16("QC", QC)) return taken;
  ++taken;
  static const std::array<const char*, 5> timeKeys{"match_time_tf", "match_time_tf_1", "match_time_tf_2",
                                                   "match_time_tf_3", "match_time_tf_4"};
  for (std::size_t i = 0; i < timeKeys.size(); ++i) {
    if (!parseNumber(title, timeKeys[i], matchTime[i])) return taken;
    ++taken;
  }
  if (!parseNumber(title, "max_player", maxPlayer)) return taken;
  ++taken;
  if (!readText(title, "invite_link", inviteLink)) return taken;
  return ++taken;
}

}  // namespace skirmish
