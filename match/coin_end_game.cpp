/*
 * Works out the coins of a match, shows them as a running count and hands them to RunState.
 * CoinEndGameActive waits, then ShowCoin prices the match and starts the count; the collect button
 * comes in through invokeMethod and pays. Pricing and paying have a flag each, so the amount stays
 * as first priced, and it is paid by the first PayPending call that passes its checks.
 */
#include "match/coin_end_game.h"

#include <algorithm>
#include <charconv>

#include "frontend/ads_manager.h"
#include "frontend/run_state.h"
#include "heroes/character.h"
#include "match/arena_manager.h"
#include "match/hud.h"
#include "match/match_roster.h"
#include "match/mode_hooks.h"

namespace skirmish {

namespace {
constexpr float kImpostorWinnersCoins = 400.0f;
constexpr float kImpostorOthersCoins = 200.0f;
constexpr float kCountUpStepSeconds = 0.1f;

}  // namespace

// The whole text must be a number that fits an int: "250" gives 250, while "250 coins", an empty
// text or an overflowing number gives 0.
int parseCoinText(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() ? value : 0;
}

void CoinEndGame::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("txtCoin", txtCoin);
  config.object("coinPanel", coinPanel);
}

void CoinEndGame::awake() { world().claimSingleton(*this, SingletonPolicy::ReplaceOlder); }

void CoinEndGame::start() {
  if (RunState* gm = RunState::instan(world())) gm->beginMatch();
}

void CoinEndGame::onDestroy() { world().releaseSingleton(*this); }

bool CoinEndGame::invokeMethod(std::string_view method) {
  if (method != "_GetCoin") return false;
  _GetCoin();
  return true;
}

void CoinEndGame::CoinEndGameActive() {
  const RunState* gm = RunState::instan(world());
  if (gm != nullptr && RunState::playsInterstitials(gm->QC)) {
    if (AdsManager* ads = AdsManager::instan(world())) ads->PlayInterAd();
  }
  const ArenaManager* arena = ArenaManager::instan(world());
  const bool impostor = arena != nullptr && arena->inMode(GameMode::Impostor);
  startRoutine(WaitShowCoin(impostor ? 5.0f : 1.0f));
}

Routine CoinEndGame::WaitShowCoin(float seconds) {
  co_await Seconds(seconds);
  ShowCoin();
}

float CoinEndGame::coinsDue() const {
  const ArenaManager* arena = ArenaManager::instan(world());
  if (arena != nullptr && arena->inMode(GameMode::Impostor)) {
    const Hud* gui = Hud::instan(world());
    const ModeHooks* rules = ModeHooks::of(world());
    const Team side = gui != nullptr ? gui->localTeam() : kTeamRed;
    const bool won = rules != nullptr && rules->boardResult(side) == "Victory";
    return won ? kImpostorWinnersCoins : kImpostorOthersCoins;
  }
  const MatchRoster* roster = MatchRoster::instance(world());
  if (roster == nullptr || arena == nullptr) return matchCoins(PlayerRecord{}, 0);
  const Character* hero = arena->playerCharacter.get();
  // When the hero is gone, the id comes from the actor number instead: actor 3 looks up player 2.
  return roster->GetPlayerCharacter(hero != nullptr ? hero->playerID : arena->localActor() - 1);
}

void CoinEndGame::PriceMatch() {
  if (priced_) return;
  coinRecevie = coinsDue();
  priced_ = true;
}

void CoinEndGame::ShowCoin() {
  PriceMatch();
  if (GameObject* panel = coinPanel.get()) panel->setActive(true);
  startRoutine(CoinPlus());
}

Routine CoinEndGame::CoinPlus() {
  const ui::Text* shown = txtCoin.get();
  int value = shown != nullptr ? parseCoinText(shown->text()) : 0;
  const int target = static_cast<int>(coinRecevie);
  // The step is at least 1, or a distance below 10 would never be closed. From 0 to 95 it is 9:
  // the count shows 90, then 99, and the round after that writes the exact target.
  const int step = std::max((target - value) / 10, 1);
  for (;;) {
    co_await Seconds(kCountUpStepSeconds);
    if (value >= target) {
      showCoinText(target);
      co_return;
    }
    value += step;
    showCoinText(value);
  }
}

void CoinEndGame::showCoinText(int value) {
  if (ui::Text* t = txtCoin.get()) t->setText(std::to_string(value));
}

void CoinEndGame::_GetCoin() {
  if (GameObject* panel = coinPanel.get()) panel->setActive(false);
  // ShowCoin, which opens this panel, has already fixed the amount, so leaving the room before
  // paying does not change it.
  if (ArenaManager* arena = ArenaManager::instan(world())) arena->SetupButton();
  PayPending();
}

void CoinEndGame::PayPending() {
  const ArenaManager* arena = ArenaManager::instan(world());
  RunState* gm = RunState::instan(world());
  // A call that comes too early returns without setting paid_, so a later one can still pay.
  if (paid_ || arena == nullptr || !arena->endGame || gm == nullptr || gm->testArena) return;
  PriceMatch();
  paid_ = true;
  gm->AddCoinForMatch(static_cast<int>(coinRecevie));
}

}  // namespace skirmish
