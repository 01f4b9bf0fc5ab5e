/*
 * Shows the local player's match state on scene widgets and runs its timed parts: the ping, the
 * ultimate cover and the end results. The widgets are bound in configure, awake registers the HUD
 * and loads stored settings, and SetCharacter supplies the hero that the scope and the team lookup
 * read. The scoreboard works by position, and each fill of the board reads the roster afresh, then
 * derives the result text from the mode's rules or the scores. Widget references are tested before
 * use, so a null one skips just its own update.
 */
#include "match/hud.h"

#include "frontend/ads_manager.h"
#include "frontend/run_state.h"
#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/coin_end_game.h"
#include "match/dance_button.h"
#include "match/match_roster.h"
#include "match/mode_hooks.h"
#include "platform/realtime.h"
#include "platform/render.h"

namespace skirmish {

void Hud::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("txtTime", txtTime, true);
  config.component("txtResult", txtResult);
  config.object("goHomeButton", goHomeButton);
  config.object("endGamePanel", endGamePanel);
  config.components("txtPlayerName", txtPlayerName);
  config.components("txtKills", txtKills);
  config.components("txtDamage", txtDamage);
  config.components("txtDeaths", txtDeaths);
  config.components("playerResult", playerResult);
  config.get("plaerResultColor", plaerResultColor);
  config.object("wathcAdsDonate", wathcAdsDonate);
  std::vector<Ref<ui::Text>> scoreTexts;
  config.components("txtTeamScore", scoreTexts);
  // Copies no more than the two slots hold; surplus configured texts are ignored, and a short list
  // leaves the remaining slot as it was.
  for (std::size_t i = 0; i < scoreTexts.size() && i < txtTeamScore.size(); ++i) txtTeamScore[i] = scoreTexts[i];
  config.component("txtHint", txtHint);
  config.component("txtTimeRespawn", txtTimeRespawn);
  config.component("txtKilled", txtKilled);
  config.objects("hideAvatas", hideAvatas);
  config.components("txtTimeLeftPlayers", txtTimeLeftPlayers);
  config.object("m_UIhealth", m_UIhealth);
  config.component("ultimateIcon", ultimateIcon);
  config.object("ultimateButton", ultimateButton);
  config.object("hideUltimateButton", hideUltimateButton);
  config.component("txtTimeUltimate", txtTimeUltimate);
  config.object("blockPanel", blockPanel);
  config.component("avt", avt);
  config.component("avtInEndGamePanel", avtInEndGamePanel);
  config.object("sniperScopeBtn", sniperScopeBtn);
  config.object("sniperScope", sniperScope);
  configureControls(config);
  config.components("heroAvatasInMatch", heroAvatasInMatch);
  config.components("heroClasses", heroClasses);
  config.component("txtPing", txtPing);
  config.component("txtVersion", txtVersion);
  config.object("dancePanel", dancePanel);
  config.object("danceButtons", danceButtons);
  config.templ("danceButtonPref", danceButtonPref);
}

void Hud::SetCharacter(Character& hero) {
  character = hero;
  showWeaponIcons(hero.characterController.get());
  if (GameObject* overlay = sniperScope.get()) overlay->setActive(false);
  scoping = false;
  const bool sniper = hero.is(HeroId::Sniper);
  if (GameObject* button = sniperScopeBtn.get()) button->setActive(sniper);
  if (!sniper) return;
  const ArenaManager* arena = ArenaManager::instan(world());
  const GameObject* cam = arena != nullptr ? arena->camFPS.get() : nullptr;
  FPSCam = cam != nullptr ? cam->getComponent<Camera>() : nullptr;
  // Keeps the field of view the camera has at this moment, which showScopeView(false) later puts
  // back.
  if (const Camera* c = FPSCam.get()) fieldOfView = c->fieldOfView();
}

// --- the Sniper's scope

bool Hud::sniperCanScope() const {
  const Character* hero = character.get();
  return hero != nullptr && hero->is(HeroId::Sniper) && !hero->death && hero->FPSMode;
}

void Hud::showScopeView(bool on) {
  // Outside the scope this applies the value SetCharacter read from the camera, or the default of
  // 60 if none was read.
  if (Camera* cam = FPSCam.get()) cam->setFieldOfView(on ? kScopeFieldOfView : fieldOfView);
  if (GameObject* overlay = sniperScope.get()) overlay->setActive(on);
}

// Toggled by `scoping`, not by the overlay: between a shot and the view's return the
// overlay is down, and the button then closes the scope.
void Hud::Scope() {
  if (scoping) {
    showScopeView(false);
    scoping = false;
    return;
  }
  // The conditions guard opening alone. The closing branch above comes first, so an open scope can
  // still be closed after the hero dies or leaves first person.
  if (!sniperCanScope()) return;
  showScopeView(true);
  scoping = true;
}

void Hud::ForceScope() {
  if (sniperCanScope()) showScopeView(true);
}

void Hud::ForceEndScope() { showScopeView(false); }

void Hud::EndScope() {
  // With no scope open the camera is left alone. Clearing the flag below matters as much as the
  // view: if it stayed set, the next press of the scope button would close instead of open.
  if (!scoping) return;
  ForceEndScope();
  scoping = false;
}

void Hud::ShowBlockPanel(bool on) {
  if (GameObject* panel = blockPanel.get()) panel->setActive(on);
}

void Hud::HideButtonUltimate(int seconds) {
  // Without this stop, two countdowns would write the same text, and the older one would lift the
  // cover while the newer was still counting.
  stopRoutine(ultimateCover_);
  ultimateCover_ = startRoutine(UltimateCover(seconds));
}

Routine Hud::UltimateCover(int seconds) {
  if (GameObject* cover = hideUltimateButton.get()) cover->setActive(true);
  // Decrements before showing: a cover of 3 reads 2, 1, 0 for a second each, then lifts. Zero or a
  // negative count skips the loop, so the cover is raised and taken down with no wait between.
  for (int left = seconds; left > 0;) {
    --left;
    if (ui::Text* t = txtTimeUltimate.get()) t->setText(std::to_string(left));
    co_await Seconds(1.0f);
  }
  if (GameObject* cover = hideUltimateButton.get()) cover->setActive(false);
}

void Hud::SetUIAllCharacter(Character& hero, const std::string& avatar, const std::string& heroClass) {
  const MatchRoster* roster = MatchRoster::instance(world());
  const int first = hero.team == kTeamBlue ? 5 : 0;
  // Set first so that a full team leaves -1, an index that showPicture, hideAvatar and txtTimeLeft
  // all reject.
  hero.indexInGui = -1;
  for (int i = first; i < first + 5; ++i) {
    const RosterEntry* taken = roster != nullptr ? roster->entryInGui(i) : nullptr;
    // A position held by this same hero counts as free, so a repeated call can settle on it again.
    // Without a roster nothing reads as taken, and the hero gets its team's first position, 0 or
    // 5.
    if (taken == nullptr || taken->character() == &hero) {
      hero.indexInGui = i;
      showPicture(heroAvatasInMatch, i, avatar);
      showPicture(heroClasses, i, heroClass);
      return;
    }
  }
}

void Hud::InstanDanceButton(const std::string& danceName, int idDance, const std::string& avtPath) {
  GameObject* list = danceButtons.get();
  if (list == nullptr || danceButtonPref.empty()) return;
  GameObject* made = world().instantiate(danceButtonPref, &list->transform());
  if (made == nullptr) return;
  if (DanceButton* button = made->getComponent<DanceButton>()) button->SetButton(danceName, idDance, avtPath);
  if (auto* scroll = list->getComponent<ui::ScrollList>()) scroll->relayout();
  if (auto* rect = list->getComponent<ui::RectTransform>()) {
    // The height follows the number of children: four buttons make 4 * 115 = 460, while the width
    // is kept.
    rect->setSize(rect->width(), static_cast<float>(list->transform().childCount()) * kDanceButtonHeight);
  }
}

void Hud::showPicture(const std::vector<Ref<ui::Image>>& images, int indexInGui, const std::string& sprite) {
  // The sign is tested before the cast, because -1 turned into an unsigned value would no longer
  // look negative.
  if (indexInGui < 0 || static_cast<std::size_t>(indexInGui) >= images.size()) return;
  if (ui::Image* image = images[static_cast<std::size_t>(indexInGui)].get()) image->setSprite(sprite);
}

GameObject* Hud::hideAvatar(int indexInGui) const {
  if (indexInGui < 0 || static_cast<std::size_t>(indexInGui) >= hideAvatas.size()) return nullptr;
  return hideAvatas[static_cast<std::size_t>(indexInGui)].get();
}

ui::Text* Hud::txtTimeLeft(int indexInGui) const {
  if (indexInGui < 0 || static_cast<std::size_t>(indexInGui) >= txtTimeLeftPlayers.size()) return nullptr;
  return txtTimeLeftPlayers[static_cast<std::size_t>(indexInGui)].get();
}

void Hud::awake() {
  // Claimed under both types, so that lookups by Hud and lookups by the HudHooks interface each
  // find this object. The two claims are released as a pair in onDestroy.
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  world().claimSingleton<HudHooks>(*this, SingletonPolicy::ReplaceOlder);
  Prefs& prefs = world().prefs();
  // Defaults are written just for absent keys, so a stored choice survives. This comes before
  // storedMusic and storedDrag read the settings back.
  if (!prefs.hasKey(kDragKey)) prefs.setFloat(kDragKey, kDefaultDrag);
  if (!prefs.hasKey(kMusicKey)) prefs.setInt(kMusicKey, 1);
  curr = storedMusic();
  showMusicText();
  // The flag is the inverse of the switch: a stored 0 gives true.
  offMusic = curr == 0;
  rotateSpeed = storedDrag();
}

void Hud::start() {
  const RunState* gm = RunState::instan(world());
  if (ui::Text* t = txtVersion.get()) t->setText("ver " + (gm != nullptr ? gm->version : world().appVersion()));
  startControls();
  startRoutine(ShowPing());
}

// The ping shows the round trip to the room service; offline there is none, so a
// plausible number stands in.
Routine Hud::ShowPing() {
  for (;;) {
    const ArenaManager* arena = ArenaManager::instan(world());
    // Returning ends this loop rather than pausing it: a pass that finds no arena or a finished
    // match leaves the last number on screen.
    if (arena == nullptr || arena->endGame) co_return;
    const RealtimeClient* net = world().system<RealtimeClient>();
    const int ms = net != nullptr && !net->offlineMode() ? net->roundTripTime() : world().random().range(10, 100);
    if (ui::Text* t = txtPing.get()) t->setText(std::to_string(ms) + "ms");
    co_await Seconds(kPingSeconds);
  }
}

void Hud::onDestroy() {
  world().releaseSingleton(*this);
  world().releaseSingleton<HudHooks>(*this);
}

void Hud::setClockText(const std::string& text) {
  if (ui::Text* t = txtTime.get()) t->setText(text);
}

Team Hud::localTeam() const {
  const ArenaManager* arena = ArenaManager::instan(world());
  const Character* hero = character.get();
  if (arena != nullptr && arena->inMode(GameMode::Impostor)) return hero != nullptr ? hero->taskTeam : kTeamRed;
  if (hero != nullptr) return hero->team;
  return arena != nullptr ? arena->playerTeam : kTeamRed;
}

void Hud::ShowResultEndGame() {
  // The board is filled before txtResult is activated, so the text does not appear with an earlier
  // result.
  SetBoardText();
  if (ui::Text* t = txtResult.get()) t->gameObject().setActive(true);
  startRoutine(ResultsSequence());
}

Routine Hud::ResultsSequence() {
  co_await Seconds(1.0f);
  SetResult();
  co_await Seconds(1.0f);
  const RunState* gm = RunState::instan(world());
  if (GameObject* donate = wathcAdsDonate.get(); donate != nullptr && gm != nullptr) {
    donate->setActive(gm->QC != 0 && gm->QC != 3);
  }
  if (CoinEndGame* coins = CoinEndGame::instan(world())) coins->CoinEndGameActive();
}

void Hud::SetResult() {
  if (GameObject* panel = endGamePanel.get()) panel->setActive(true);
  // Reads the roster again, so a score that changed in the second since ShowResultEndGame is
  // counted.
  SetBoardText();
  const auto team = static_cast<std::size_t>(localTeam());
  // The team number indexes two separately configured lists, so both lengths are checked; if
  // either is too short, no panel is painted.
  if (team < playerResult.size() && team < plaerResultColor.size()) {
    if (ui::Image* panel = playerResult[team].get()) panel->setColour(plaerResultColor[team]);
  }
  const ArenaManager* arena = ArenaManager::instan(world());
  if (arena != nullptr && arena->inMode(GameMode::Impostor)) {
    if (GameObject* cam = arena->camFPS.get()) cam->setActive(false);
  }
}

void Hud::_HideBoard() {
  const ArenaManager* arena = ArenaManager::instan(world());
  if (arena != nullptr && arena->endGame) return;
  if (GameObject* panel = endGamePanel.get()) panel->setActive(false);
}

void Hud::WatchAdsDonate() {
  if (AdsManager* ads = AdsManager::instan(world())) ads->PlayInterAd();
}

void Hud::fillBoardRow(const MatchRoster& roster, int i) {
  const RosterEntry* entry = roster.entryInGui(i);
  // A position can have an entry but no record; its row then shows the name with blank figures.
  const PlayerRecord* rec = entry != nullptr ? roster.record(entry->playerID()) : nullptr;
  const auto row = static_cast<std::size_t>(i);
  auto put = [row](const std::vector<Ref<ui::Text>>& column, const std::string& value) {
    if (ui::Text* t = row < column.size() ? column[row].get() : nullptr) t->setText(value);
  };
  // Empty strings are written too, which wipes what an earlier fill left in a row that has no
  // player now.
  put(txtPlayerName, entry != nullptr ? entry->characterName() : std::string());
  put(txtKills, rec != nullptr ? std::to_string(rec->kill) : std::string());
  put(txtDamage, rec != nullptr ? std::to_string(static_cast<int>(rec->damage)) : std::string());
  put(txtDeaths, rec != nullptr ? std::to_string(rec->deaths) : std::string());
}

void Hud::SetBoardText() {
  // Reset first because some paths below skip a side: robot waves fill five rows and leave
  // scores[1] at 0, and Impostor mode or a null roster leaves both at 0.
  scores = {0, 0};
  const ArenaManager* arena = ArenaManager::instan(world());
  const MatchRoster* roster = MatchRoster::instance(world());
  const GameMode mode = arena != nullptr ? static_cast<GameMode>(arena->gameMode) : GameMode::TeamFight;
  if (mode != GameMode::Impostor && roster != nullptr) {
    const int rows = mode == GameMode::RobotWaves ? 5 : 10;
    for (int i = 0; i < rows; ++i) fillBoardRow(*roster, i);
    scores[0] = roster->GetTeamScore(kTeamRed);
    if (mode != GameMode::RobotWaves) scores[1] = roster->GetTeamScore(kTeamBlue);
  }
  for (std::size_t i = 0; i < txtTeamScore.size(); ++i) {
    if (ui::Text* t = txtTeamScore[i].get()) t->setText(std::to_string(scores[i]));
  }
  // Each fill draws a hint anew. An empty list is ruled out first, since it has no index to draw.
  if (ui::Text* hint = txtHint.get(); hint != nullptr && arena != nullptr && !arena->hints.empty()) {
    hint->setText(
        arena->hints[static_cast<std::size_t>(world().random().range(0, static_cast<int>(arena->hints.size())))]);
  }
  const ModeHooks* rules = ModeHooks::of(world());
  // The mode's rules component answers first, with the fixed table as the fallback. An empty
  // answer from either hands the decision to the scores, so they must be filled in by this point.
  result_ = rules != nullptr ? rules->boardResult(localTeam()) : resultWithoutRules(mode);
  if (result_.empty()) result_ = SetWinByScore();
  if (ui::Text* t = txtResult.get()) t->setText(result_);
}

std::string Hud::resultWithoutRules(GameMode mode) {
  switch (mode) {
    case GameMode::TeamFight:
    case GameMode::CaptureTheFlag:  // no captures decided: by score
      return {};
    case GameMode::RobotWaves:  // nobody beat the robots
    case GameMode::Payload:
    case GameMode::Impostor:
      break;
  }
  // Reached from the cases that break and, as the switch has no default, from a mode value it does
  // not list.
  return "Defeated";
}

std::string Hud::SetWinByScore() const {
  // Ties are settled first, because the comparison below would give a 3 to 3 match to blue. With 5
  // to 3 red wins, and a local player on blue reads "Defeated".
  if (scores[0] == scores[1]) return "Match Draw";
  const Team winner = scores[0] > scores[1] ? kTeamRed : kTeamBlue;
  return localTeam() == winner ? "Victory" : "Defeated";
}

}  // namespace skirmish
