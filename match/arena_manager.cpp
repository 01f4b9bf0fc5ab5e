/*
 * Runs one match from scene load to the way home. Once everyone has loaded, or the wait runs out,
 * AllPlayerLoaded spawns the player and starts the countdown; StartBattle opens the gates and
 * starts the clock, and TimeUp leads to BeginEndGame. The master client announces start, bots and
 * end, while the others wait for start and end and go on alone after a timeout. Messages, timers
 * and local calls can reach the same step, so a flag lets each of these four run only once.
 */
#include "match/arena_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/ads_manager.h"
#include "frontend/run_state.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "heroes/medkit_controller.h"
#include "match/arena_messages.h"
#include "match/base_gate.h"
#include "match/camera_controller.h"
#include "match/coin_end_game.h"
#include "match/hud.h"
#include "match/match_clock.h"
#include "match/match_roster.h"
#include "match/mode_hooks.h"
#include "match/spawn_rules.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr int kCountdownSeconds = 30;
// Fallback waits in seconds: when the one for joining, starting or ending runs out, the client
// goes on without the missing message.
constexpr float kJoinTimeout = 20.0f;
constexpr float kOfflineJoinTimeout = 1.0f;
constexpr float kStartTimeout = 10.0f;
constexpr float kEndTimeout = 10.0f;
constexpr float kBotWaitSeconds = 10.0f;
// Seconds added to the respawn wait by the end of the match, growing evenly from zero.
constexpr float kRespawnGrowth = 15.0f;

std::string twoDigits(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

void requireChildren(ConfigReader& config, std::string_view key, const std::vector<Ref<GameObject>>& parents,
                     const std::vector<int>& counts) {
  if (parents.size() != counts.size()) {
    config.fail(key, "needs one entry per team");
    return;
  }
  for (std::size_t t = 0; t < parents.size(); ++t) {
    // An empty parent reference is passed over here; only parents that exist have their children
    // counted.
    const GameObject* p = parents[t].get();
    if (p != nullptr && p->transform().childCount() < counts[t]) {
      config.fail(key, "team " + std::to_string(t) + " needs " + std::to_string(counts[t]) + " spawn points");
    }
  }
}
}  // namespace

void ArenaManager::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("camera", camera);
  config.component("gUIController", gUIController);
  config.objects("tranformTeams", tranformTeams);
  config.objects("trasformAITeams", trasformAITeams);
  config.get("playerTeam", playerTeam);
  config.get("playerHero", playerHero);
  config.object("pathPoint", pathPoint);
  config.component("timeAnimator", timeAnimator);
  config.component("audioSource", audioSource);
  config.get("audioClips", audioClips);
  config.get("victory", victory);
  config.get("lose", lose);
  config.templs("heroes", heroes);
  config.components("homeConrtollers", homeConrtollers);
  config.get("maxTimeRespawn", maxTimeRespawn);
  config.object("audioListener", audioListener);
  config.require("gameMode", gameMode);
  config.object("camFPS", camFPS);
  config.object("camOverview", camOverview);
  config.component("cameraController", cameraController);
  config.object("cams", cams, true);
  config.object("loadingPanel", loadingPanel);
  config.object("confirmQuitGamePanel", confirmQuitGamePanel);
  config.get("hints", hints);
  // Five slots per team unless the config says otherwise. RobotWaves needs six on team 1, so there
  // the config has to override this default.
  std::vector<int> slots{5, 5};
  config.get("aIInteamSlots", slots);

  if (!isGameMode(gameMode)) config.fail("gameMode", "must be 0..4");
  if (audioClips.size() < 4) config.fail("audioClips", "needs the four cues: end, ten, five, start");
  if (heroes.size() != static_cast<std::size_t>(kHeroCount)) config.fail("heroes", "needs the nine hero templates");
  requireChildren(config, "tranformTeams", tranformTeams, {5, 5});
  // Depends on gameMode, so it has to come after that key is read.
  const int robotSlots = gameMode == static_cast<int>(GameMode::RobotWaves) ? 6 : 5;
  requireChildren(config, "trasformAITeams", trasformAITeams, {5, robotSlots});
  if (slots.size() != 2 || slots[0] < 5 || slots[1] < robotSlots) {
    config.fail("aIInteamSlots", "needs at least 5 slots per team (6 for team 1 with robots)");
  } else {
    // The slots get their full size here and start empty, so bots can later be placed by index.
    aIInteams.assign(2, TeamBotSlots{});
    for (std::size_t t = 0; t < 2; ++t) aIInteams[t].aIControllerBases.resize(static_cast<std::size_t>(slots[t]));
  }
  if (const GameObject* c = cams.get(); c != nullptr && c->transform().childCount() == 0) {
    config.fail("cams", "needs at least one fixed camera");
  }
}

void ArenaManager::awake() {
  // Claimed under two types, the class itself and the MatchHooks interface, so lookups by either
  // find this object. onDestroy has to release both.
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  world().claimSingleton<MatchHooks>(*this, SingletonPolicy::ReplaceOlder);
  world().setTargetFrameRate(60);
  // Base of sinceArenaLoaded, which stamps the start, time-up and end of the battle.
  sceneStartedAt_ = world().time().time;
}

void ArenaManager::onDestroy() {
  world().releaseSingleton(*this);
  world().releaseSingleton<MatchHooks>(*this);
}

// Maps the names of UI actions to methods. False tells the caller that the name is unknown here.
bool ArenaManager::invokeMethod(std::string_view method) {
  if (method == "_GoHome")
    _GoHome();
  else if (method == "QuitGame")
    QuitGame();
  else if (method == "CancelQuitGame")
    CancelQuitGame();
  else if (method == "ConfirmQuitGame")
    ConfirmQuitGame();
  else
    return false;
  return true;
}

RealtimeClient* ArenaManager::net() const { return world().system<RealtimeClient>(); }

double ArenaManager::sinceArenaLoaded() const { return world().time().time - sceneStartedAt_; }

// With no realtime client the match counts as offline, and the helpers below then treat this
// client as master with actor number 1, so solo play runs the same code as a room.
bool ArenaManager::offline() const {
  const RealtimeClient* n = net();
  return n == nullptr || n->offlineMode();
}

bool ArenaManager::isMaster() const {
  const RealtimeClient* n = net();
  return n == nullptr || n->isMasterClient();
}

int ArenaManager::localActor() const {
  const RealtimeClient* n = net();
  return n == nullptr ? 1 : n->localActor();
}

// The spawned hero's team wins over the chosen one; playerTeam answers until there is a hero.
Team ArenaManager::localTeam() const {
  const Character* hero = playerCharacter.get();
  return hero != nullptr ? hero->team : playerTeam;
}

// Index of this client in the room's actor list: with actors 4, 7, 9 and local actor 7 it is 1.
// Offline gives 0, and an actor that is not listed gives -1, which callers must not use as an
// index.
int ArenaManager::roomPosition() const {
  if (offline()) return 0;
  const RunState* gm = RunState::instan(world());
  if (gm != nullptr) {
    const auto& actors = gm->roomActors;
    auto it = std::find(actors.begin(), actors.end(), localActor());
    if (it != actors.end()) return static_cast<int>(it - actors.begin());
  }
  return -1;
}

void ArenaManager::start() {
  if (GameObject* p = loadingPanel.get()) p->setActive(true);
  // A negative actor number means no room was joined, so no match can be run from here.
  if (!offline() && localActor() < 0) {
    world().log().warn("arena started outside a room: going home");
    world().loadScene(kHomeScene);
    return;
  }
  // The epoch starts with the scene, so a start message that arrives before this
  // client's own all-loaded step still finds a running clock.
  if (MatchClock* clock = MatchClock::instan(world())) clock->StartCountTime();
  timeWaitBattle = kCountdownSeconds;
  const RunState* gm = RunState::instan(world());
  // A test arena keeps the team and hero from its config; otherwise the user's own choice replaces
  // them.
  if (gm == nullptr || !gm->testArena) {
    chooseTeam();
    if (gm != nullptr) playerHero = gm->user.character_use;
  }
  // Remembers the configured respawn wait, since CountTime overwrites maxTimeRespawn every second
  // and needs the unchanged base.
  startTimeRespawn = maxTimeRespawn;
  // The range starts at 1 because BeginEndGame uses 0 to mean that no seed is set.
  shareMedkitSeed(world().random().range(1, std::numeric_limits<int>::max()));
  if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->OnThisLoaded(localActor());
  startRoutine(WaitTimeOutPlayerJoin());
  // Catches up on an all-loaded notice that CheckAllLoaded had to put off because start had not
  // run yet.
  if (allLoadedBeforeStart_) AllPlayerLoaded();
}

// Only the master client in a room writes the property, so all callers may call this freely and
// one value wins.
void ArenaManager::shareMedkitSeed(int seed) {
  if (!isMaster()) return;
  RealtimeClient* net = world().system<RealtimeClient>();
  if (net == nullptr || !net->inRoom()) return;
  if (Status s = net->setRoomProperties({{std::string(MedkitController::kSeedProperty), seed}}); !s) {
    world().log().warn("medkit seed not shared: {}", s.error());
  }
}

void ArenaManager::chooseTeam() {
  const GameMode mode = static_cast<GameMode>(gameMode);
  // In these modes all human players share the red side, so there is nothing to balance.
  if (mode == GameMode::RobotWaves || mode == GameMode::Impostor) {
    playerTeam = kTeamRed;
    return;
  }
  const MatchRoster* roster = MatchRoster::instance(world());
  const RunState* gm = RunState::instan(world());
  // More than 4 means the side already has its five players, so the other one is taken whatever
  // the user wished.
  if (roster != nullptr && roster->GetNumberPlayerInATeam(kTeamRed) > 4) {
    playerTeam = kTeamBlue;
  } else if (roster != nullptr && roster->GetNumberPlayerInATeam(kTeamBlue) > 4) {
    playerTeam = kTeamRed;
  } else if (!offline() && net()->inRoom()) {
    // offline() is false here, which also proves that net() is not null; balancedTeam relies on
    // that.
    playerTeam = balancedTeam(gm != nullptr ? gm->user.team : kTeamAny);
  } else {
    const int wanted = gm != nullptr ? gm->user.team : kTeamAny;
    // The upper bound is exclusive, so a user without a valid wish gets team 0 or 1 at random.
    playerTeam = isPlayableTeam(wanted) ? wanted : world().random().range(0, 2);
  }
}

// Every client reads the same sides from the room's players, so each player's own pick
// agrees with what the others count.
Team ArenaManager::balancedTeam(Team ownWish) const {
  std::vector<NetPlayer> players = net()->players();
  // Players may be listed in a different order on each client; sorting by actor number gives
  // balanceTeams the same input everywhere.
  std::sort(players.begin(), players.end(), [](const NetPlayer& a, const NetPlayer& b) { return a.actor < b.actor; });
  std::vector<Team> wanted;
  std::size_t own = 0;
  for (const NetPlayer& p : players) {
    if (p.actor == localActor()) own = wanted.size();
    // The local wish stands in only for this player's own missing property; another player without
    // one counts as having no preference.
    wanted.push_back(propertyInt(p.props, kPlayerTeamProperty, p.actor == localActor() ? ownWish : kTeamAny));
  }
  const std::vector<Team> sides = balanceTeams(wanted);
  return own < sides.size() ? sides[own] : kTeamRed;
}

void ArenaManager::CheckAllLoaded(int actorLoaded) {
  RunState* gm = RunState::instan(world());
  // roomPlayer holds the actors still awaited. Erasing one that is absent does nothing, so a
  // repeated notice is harmless. Without a RunState nobody is awaited and the first notice counts
  // as all loaded.
  if (gm != nullptr) std::erase(gm->roomPlayer, actorLoaded);
  if (gm != nullptr && !gm->roomPlayer.empty()) return;
  if (!started()) {
    // Buffered notices can all arrive before this arena's own start step.
    allLoadedBeforeStart_ = true;
    return;
  }
  if (!allLoaded_) {
    AllPlayerLoaded();
  } else if (isMaster() && startedGame) {
    // A late loader: tell it the battle runs, nothing else starts again.
    if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->SendStartBattle();
  }
}

// Reached from the last loaded notice, from the join timeout or from start, whichever comes first.
void ArenaManager::AllPlayerLoaded() {
  if (allLoaded_) return;
  allLoaded_ = true;
  if (GameObject* p = loadingPanel.get()) p->setActive(false);
  startRoutine(WaitBattleCountDown());
  SpawnPlayer();
  // StartBattle records its start time from this clock, so restarting it during a running battle
  // would upset the elapsed time.
  if (!startedGame) {
    if (MatchClock* clock = MatchClock::instan(world())) clock->StartCountTime();
  }
  if (isMaster()) startRoutine(WaitSpawnBot());
}

Routine ArenaManager::WaitTimeOutPlayerJoin() {
  // Offline there is nobody to wait for, so the wait is one second instead of twenty.
  co_await Seconds(offline() ? kOfflineJoinTimeout : kJoinTimeout);
  if (!allLoaded_) {
    world().log().info("not every player loaded in time; starting anyway");
    AllPlayerLoaded();
  }
}

Routine ArenaManager::WaitBattleCountDown() {
  for (;;) {
    // A start message can arrive before this countdown ends; startedGame then cuts it short, and
    // StartBattle ignores the second call that follows.
    if (timeWaitBattle <= 0 || startedGame) {
      countdownFinished();
      co_return;
    }
    if (timeWaitBattle == 10) PlayAudio(1);
    if (timeWaitBattle == 5) PlayAudio(2);
    if (Hud* gui = gUIController.get()) {
      gui->setClockText("start in " + std::to_string(timeWaitBattle) + "s");
    }
    // Counting down from 30 shows 30 to 1, one per second, and the pass that finds 0 ends the
    // loop.
    --timeWaitBattle;
    co_await Seconds(1.0f);
  }
}

void ArenaManager::countdownFinished() {
  PlayAudio(3);
  if (isMaster()) {
    if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->SendStartBattle();
    // The master starts its own battle directly, after sending the message to the rest.
    StartBattle();
  } else {
    startRoutine(WaitOutTimeStartBattle());
  }
}

Routine ArenaManager::WaitOutTimeStartBattle() {
  co_await Seconds(kStartTimeout);
  // The robot timeline stays with the master, so a lost start message makes no second
  // bomb carrier here.
  if (!startedGame) {
    world().log().info("no start message from the master client; starting the battle");
    StartBattle();
  }
}

// Offline the single player has id 0. In a room the ids are derived from the actor numbers, which
// leaves bots out of the list.
std::vector<PlayerId> ArenaManager::roomPlayerIds() const {
  if (offline()) return {0};
  std::vector<PlayerId> ids;
  if (const RunState* gm = RunState::instan(world())) {
    for (int actor : gm->roomActors) ids.push_back(humanPlayerId(actor));
  }
  return ids;
}

std::array<int, 2> ArenaManager::playersHeroesByTeam() const {
  const MatchRoster* roster = MatchRoster::instance(world());
  if (roster == nullptr) return {0, 0};
  const std::vector<PlayerId> ids = roomPlayerIds();
  return {roster->GetNumberPlayerHeroInATeam(kTeamRed, ids), roster->GetNumberPlayerHeroInATeam(kTeamBlue, ids)};
}

// Bots announced before the wait ends must not end it: only the players' heroes count.
bool ArenaManager::playersHeroesIn() const {
  const RealtimeClient* n = net();
  const auto [c0, c1] = playersHeroesByTeam();
  // At least, not exactly: if a player leaves after his hero was counted, the wait still ends.
  return c0 + c1 >= (n != nullptr ? n->roomPlayerCount() : 1);
}

Routine ArenaManager::WaitSpawnBot() {
  if (!offline()) {
    float waited = 0.0f;
    // Gives up after ten seconds, so a player whose hero never appears cannot hold back the bots.
    while (!playersHeroesIn() && waited < kBotWaitSeconds) {
      co_await NextFrame();
      waited += world().time().deltaTime;
    }
  }
  spawnBoted = true;
  if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->SendSpawnBot();
  SpawnBot();
}

// The same bounded wait as WaitSpawnBot, but it sends no message and does not set spawnBoted.
Routine ArenaManager::WaitRosterThenSpawnBot() {
  float waited = 0.0f;
  while (!playersHeroesIn() && waited < kBotWaitSeconds) {
    co_await NextFrame();
    waited += world().time().deltaTime;
  }
  SpawnBot();
}

void ArenaManager::StartBattle() {
  if (startedGame) return;
  // Set before anything else, so that code called from the steps below already sees a running
  // battle.
  startedGame = true;
  armOwnHeroes();
  battleStartedAt_ = sinceArenaLoaded();
  if (isMaster() && gameMode == static_cast<int>(GameMode::Impostor)) chooseImpostors();
  // The match length comes from the mode's entry in the run state, or is 300 seconds if there is
  // none.
  const RunState* gm = RunState::instan(world());
  timeOfMatch = gm != nullptr && static_cast<std::size_t>(gameMode) < gm->matchTime.size()
                    ? gm->matchTime[static_cast<std::size_t>(gameMode)]
                    : 300;
  const MatchClock* clock = MatchClock::instan(world());
  // The clock has been running since loading, so its reading is kept and CountTime subtracts it.
  startTime = clock != nullptr ? clock->GetTime() : 0.0f;
  openGates();
  startRoutine(CountTime());
  if (ModeHooks* rules = ModeHooks::of(world())) rules->battleStarted();
}

void ArenaManager::chooseImpostors() {
  const MatchRoster* roster = MatchRoster::instance(world());
  if (roster == nullptr) return;
  // Only heroes that still exist can be impostors.
  std::vector<PlayerId> alive;
  for (const RosterEntry& e : roster->characters()) {
    if (!e.gone()) alive.push_back(e.playerID());
  }
  const int n = static_cast<int>(alive.size());
  // One impostor for up to 6 heroes, two for 7 or 8, three from 9 on. The outer minimum matters
  // with no heroes at all, when the count must be 0 so the loop below reads nothing.
  const int count = std::min(n, n <= 6 ? 1 : n <= 8 ? 2 : 3);
  world().random().shuffle(std::span<PlayerId>(alive));
  std::string list;
  // Each id is followed by a dash, the last one too: ids 3 and 7 give "3-7-".
  for (int i = 0; i < count; ++i) list += std::to_string(alive[static_cast<std::size_t>(i)]) + "-";
  if (RunState* gm = RunState::instan(world())) gm->numberImposter = n <= 6 ? 1 : n <= 8 ? 2 : 3;
  world().log().info("impostors: {}", list);
  if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->SendSetImposter(list);
}

void ArenaManager::openGates() {
  // "The first two gates": those that exist.
  for (std::size_t i = 0; i < homeConrtollers.size() && i < 2; ++i) {
    if (BaseGate* gate = homeConrtollers[i].get()) gate->Open();
  }
}

std::string ArenaManager::clockText(int left) const { return twoDigits(left / 60) + ":" + twoDigits(left % 60); }

Routine ArenaManager::CountTime() {
  for (;;) {
    if (endGame) co_return;
    co_await Seconds(1.0f);
    // Checked again after the wait, because the match can end during that second and the clock
    // text must then stay as it is.
    if (endGame) co_return;
    const MatchClock* clock = MatchClock::instan(world());
    currentTime = (clock != nullptr ? clock->GetTime() : 0.0f) - startTime - world().time().deltaTime;
    // The fraction is cut off: 239.4 s into a 300 s match leaves 61, shown as "01:01".
    const int left = timeOfMatch - static_cast<int>(currentTime);
    if (timeOfMatch > 0) {
      const float fraction = std::clamp(currentTime / static_cast<float>(timeOfMatch), 0.0f, 1.0f);
      // With a base of 5, half-way through gives 5 + 0.5 * 15 = 12.5, stored as 12. The clamp
      // keeps a late or early clock reading within the base and the base plus 15.
      maxTimeRespawn = static_cast<int>(static_cast<float>(startTimeRespawn) + fraction * kRespawnGrowth);
    }
    if (left >= 0) {
      if (Hud* gui = gUIController.get()) gui->setClockText(clockText(left));
    }
    if (left > 0) {
      if (left <= 9) {
        if (Animator* a = timeAnimator.get()) a->setTrigger("Action");
      }
      // A range and a flag instead of a test for exactly 5, because a slow frame can skip a second
      // and the cue would be lost.
      if (left <= 5 && !playEndgameAudio) {
        PlayAudio(2);
        playEndgameAudio = true;
      }
      continue;
    }
    TimeUp();
    co_return;
  }
}

// Called by the local clock or by an end message, and whichever comes first does the work. It only
// announces the result; BeginEndGame does the stopping.
void ArenaManager::TimeUp() {
  if (timeUpDone_) return;
  timeUpDone_ = true;
  timeUpAt_ = sinceArenaLoaded();
  // The mode's rules settle first, so the result text read below can take their decision into
  // account.
  if (ModeHooks* rules = ModeHooks::of(world())) rules->timeUp();
  Hud* gui = gUIController.get();
  if (gameMode != static_cast<int>(GameMode::TeamFight) && gui != nullptr) {
    // The cue agrees with what the board will read; a draw sounds like a win, as by score.
    gui->SetBoardText();
    playClip(gui->resultText() == "Defeated" ? lose : victory);
  } else {
    PlayAudioByScore();
  }
  if (gui != nullptr) gui->setClockText("00:00");
  if (isMaster()) {
    if (!endGame) {
      if (ArenaMessages* rpc = ArenaMessages::instance(world())) rpc->SendEndGame();
      BeginEndGame();
    }
  } else {
    // Started on an end message too, where it is harmless: endGame is set long before the wait is
    // over.
    startRoutine(WaitEndGameTimeOut());
  }
}

Routine ArenaManager::WaitEndGameTimeOut() {
  co_await Seconds(kEndTimeout);
  if (!endGame) {
    world().log().info("no end message from the master client; ending the match");
    BeginEndGame();
  }
}

void ArenaManager::OnEndGameMessage() {
  // An end message can beat the local clock, and the result cue and the mode's final step must
  // still happen before the match stops.
  if (!timeUpDone_) TimeUp();
  BeginEndGame();
}

void ArenaManager::BeginEndGame() {
  if (endStarted_) return;
  endStarted_ = true;
  endedAt_ = sinceArenaLoaded();
  const Hud* gui = gUIController.get();
  const bool musicOff = gui != nullptr && gui->offMusic;
  // Played through playClip at lower volume, with a test for an empty list because PlayAudio's
  // range check is bypassed.
  if (!musicOff && gameMode != static_cast<int>(GameMode::Impostor) && !audioClips.empty()) {
    playClip(audioClips[0], 0.75f);
  }
  // From here on PlayAudio stays silent and CountTime stops at its next check.
  endGame = true;
  // Cleared so the next match's medkits wait for their own seed, not this one.
  shareMedkitSeed(0);
  StopOwnBots();
  StopHeroes();
  // Puts time back to normal speed, so the result screen and the timed waits after it do not run
  // slowed.
  world().setTimeScale(1.0f);
  // Priced before the result is shown, so the amount is ready for the screen.
  if (CoinEndGame* coins = CoinEndGame::instan(world())) coins->PriceMatch();
  if (Hud* g = gUIController.get()) g->ShowResultEndGame();
}

void ArenaManager::StopOwnBots() {
  for (const Ref<Component>& c : aiMineSpawns) {
    // The list holds plain components; an entry that is gone or is no bot casts to null and is
    // skipped.
    if (auto* bot = dynamic_cast<BotHooks*>(c.get())) bot->EndGame();
  }
}

void ArenaManager::StopHeroes() {
  const MatchRoster* roster = MatchRoster::instance(world());
  if (roster == nullptr) return;
  for (const RosterEntry& e : roster->characters()) {
    Character* hero = e.character();
    // A roster entry outlives its hero, so the hero can be null here, and so can its movement.
    if (CharacterMovement* movement = hero != nullptr ? hero->characterMovement.get() : nullptr) {
      movement->EndGame();
    }
  }
}

void ArenaManager::AddDamageGaven(PlayerId playerID, float damage) {
  if (MatchRoster* roster = MatchRoster::instance(world())) roster->AddDamage(playerID, damage);
}

void ArenaManager::AddKilled(PlayerId playerDeathID, PlayerId playerKilledID) {
  if (MatchRoster* roster = MatchRoster::instance(world())) roster->AddKill(playerDeathID, playerKilledID);
}

HudHooks* ArenaManager::hud() const { return gUIController.get(); }

AudioSource* ArenaManager::music() const { return audioSource.get(); }

bool ArenaManager::robotsMayRespawn() const {
  const ModeHooks* rules = ModeHooks::of(world());
  return rules != nullptr && rules->robotsMayRespawn();
}

void ArenaManager::bombDeployed(float endSeconds) {
  if (ModeHooks* rules = ModeHooks::of(world())) rules->bombDeployed(endSeconds);
}

void ArenaManager::playClip(const std::string& clip, float volume) {
  if (AudioSource* source = audioSource.get(); source != nullptr && !clip.empty()) source->playOneShot(clip, volume);
}

// Cue numbers follow the config order: 0 end, 1 ten seconds, 2 five seconds, 3 start. Nothing
// plays once the match has ended.
void ArenaManager::PlayAudio(int indexAudio) {
  if (endGame) return;
  if (indexAudio < 0 || static_cast<std::size_t>(indexAudio) >= audioClips.size()) {
    world().log().warn("no audio cue {}", indexAudio);
    return;
  }
  playClip(audioClips[static_cast<std::size_t>(indexAudio)]);
}

// Not stopped by endGame, unlike PlayAudio, so a result can still be heard after the end.
void ArenaManager::PlayResultCue(bool won) { playClip(won ? victory : lose); }

void ArenaManager::PlayAudioByScore() {
  const MatchRoster* roster = MatchRoster::instance(world());
  const int s0 = roster != nullptr ? roster->GetTeamScore(kTeamRed) : 0;
  const int s1 = roster != nullptr ? roster->GetTeamScore(kTeamBlue) : 0;
  // Both comparisons include equality, so at 3 to 3 each side hears the victory clip.
  const bool won = (s0 >= s1 && playerTeam == kTeamRed) || (s1 >= s0 && playerTeam == kTeamBlue);
  playClip(won ? victory : lose);
}

// Spectating is for a dead player in a running battle; outside it the request is ignored.
void ArenaManager::GetTeamMate() {
  const Character* hero = playerCharacter.get();
  if (hero != nullptr && hero->death && startedGame && !endGame) SwitchCam();
}

void ArenaManager::SwitchCam() {
  const Character* hero = playerCharacter.get();
  GameObject* fixed = cams.get();
  if (hero == nullptr || !hero->death || fixed == nullptr) return;
  if (GameObject* c = camFPS.get()) c->setActive(false);
  if (GameObject* c = camOverview.get()) c->setActive(false);
  fixed->setActive(true);
  const int count = fixed->transform().childCount();
  if (count == 0) return;
  // Wraps around: with three cameras, 2 is followed by 0. The loop then leaves exactly one child
  // active.
  currentCam = (currentCam + 1) % count;
  for (int i = 0; i < count; ++i) fixed->transform().child(i).gameObject().setActive(i == currentCam);
}

void ArenaManager::PlayerCharacterTPS() {
  const GameMode mode = static_cast<GameMode>(gameMode);
  // In these two modes the view is left as it is once the match has ended.
  if ((mode == GameMode::RobotWaves || mode == GameMode::Payload) && endGame) return;
  if (GameObject* c = camFPS.get()) c->setActive(false);
  GameObject* overview = camOverview.get();
  if (const Character* hero = playerCharacter.get(); hero != nullptr && overview != nullptr) {
    // The overview camera is moved to the hero before it is switched on, so it does not show its
    // old place first.
    overview->transform().setPositionAndRotation(hero->transform().position(), hero->transform().rotation());
  }
  if (GameObject* c = cams.get()) c->setActive(false);
  showTPSDragArea(true);
  if (overview != nullptr) overview->setActive(true);
}

void ArenaManager::ShowDeployCamera(GameObject* camDeploy) {
  // The other views go off before the deploy camera comes on, so they do not compete with it.
  for (const Ref<GameObject>* cam : {&camFPS, &cams, &camOverview}) {
    if (GameObject* c = cam->get()) c->setActive(false);
  }
  if (camDeploy != nullptr) camDeploy->setActive(true);
  if (Character* hero = playerCharacter.get()) {
    if (HeroController* control = hero->characterController.get()) control->SwitchTPS();
  }
}

void ArenaManager::PlayerCharacterFPS() {
  if (GameObject* c = camOverview.get()) c->setActive(false);
  if (GameObject* c = cams.get()) c->setActive(false);
  // The drag area belongs to the third-person view and would catch touches meant for this one.
  showTPSDragArea(false);
  if (GameObject* c = camFPS.get()) c->setActive(true);
}

void ArenaManager::showTPSDragArea(bool on) {
  const Hud* gui = gUIController.get();
  if (GameObject* area = gui != nullptr ? gui->roateTPS.get() : nullptr) area->setActive(on);
}

void ArenaManager::SetupButton() {
  // With the main camera gone there would be nothing to render from, so the first fixed camera
  // takes over.
  if (!camera) {
    if (GameObject* fixed = cams.get()) {
      fixed->setActive(true);
      for (int i = 0; i < fixed->transform().childCount(); ++i) {
        fixed->transform().child(i).gameObject().setActive(i == 0);
      }
    }
  }
  LeaveRoom();
  // The home button appears a second after the leave request.
  startRoutine(WaitShowGoHome());
}

Routine ArenaManager::WaitShowGoHome() {
  co_await Seconds(1.0f);
  if (Hud* gui = gUIController.get()) {
    if (GameObject* b = gui->goHomeButton.get()) b->setActive(true);
  }
}

void ArenaManager::LeaveRoom() {
  RealtimeClient* n = net();
  // Does nothing offline or outside a room, so it may be called again on the way out.
  if (n == nullptr || n->offlineMode() || !n->inRoom()) return;
  n->leaveRoom();
}

void ArenaManager::_GoHome() {
  // Coins are paid while the arena scene still exists, because loading the home scene removes it.
  payPendingCoins();
  if (GameObject* p = loadingPanel.get()) p->setActive(true);
  world().loadScene(kHomeScene);
}

// Leaving after the end without collecting still pays, once.
void ArenaManager::payPendingCoins() {
  if (CoinEndGame* coins = CoinEndGame::instan(world())) coins->PayPending();
}

void ArenaManager::QuitGame() {
  if (GameObject* p = confirmQuitGamePanel.get()) p->setActive(true);
}

void ArenaManager::CancelQuitGame() {
  if (GameObject* p = confirmQuitGamePanel.get()) p->setActive(false);
}

void ArenaManager::ConfirmQuitGame() {
  // Paid before leaving the room. WaitQuitGame ends in _GoHome, which asks for payment again, so
  // PayPending has to cope with a second call.
  payPendingCoins();
  LeaveRoom();
  if (GameObject* p = loadingPanel.get()) p->setActive(true);
  const RunState* gm = RunState::instan(world());
  if (gm != nullptr && RunState::playsInterstitials(gm->QC)) {
    if (AdsManager* ads = AdsManager::instan(world())) ads->PlayInterAd();
  }
  startRoutine(WaitQuitGame());
}

Routine ArenaManager::WaitQuitGame() {
  // Leaves two seconds for the leave request before the scene changes.
  co_await Seconds(2.0f);
  _GoHome();
}

}  // namespace skirmish
