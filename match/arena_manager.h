#pragma once
// The match controller of an arena: from the scene's load on this client to the return
// home. It reports the scene loaded, waits for every player (20 s at most), has the heroes
// and bots spawned, counts down 30 s, starts the battle on the master client's word, runs
// the match clock, ends the match and leads the player out of the room.
//
// The master client is the referee: it starts the battle and ends it by time; every other
// client follows its messages, with time-outs for lost ones.

#include <array>
#include <string>
#include <vector>

#include "common/types.h"
#include "heroes/match_hooks.h"
#include "match/team_bot_slots.h"
#include "platform/engine.h"

namespace skirmish {

class CameraController;
class Character;
class Hud;
class BaseGate;
class AudioSource;
class Animator;
class RealtimeClient;
struct BotPlacement;

class ArenaManager : public MatchHooks {
 public:
  static ArenaManager* instan(World& world) { return world.singleton<ArenaManager>(); }
  bool inMode(GameMode mode) const override { return gameMode == static_cast<int>(mode); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void onDestroy() override;
  // The scene's buttons: "_GoHome", "QuitGame", "CancelQuitGame", "ConfirmQuitGame".
  bool invokeMethod(std::string_view method) override;

  // --- the loading handshake
  // A loaded notice: marks the actor loaded; the last one starts the pre-battle phase.
  void CheckAllLoaded(int actorLoaded);
  void AllPlayerLoaded();
  bool allLoaded() const { return allLoaded_; }

  // --- spawning (heroes, bots, robots)
  void SpawnPlayer();
  void SpawnBot();
  void SpawnMachine();
  // A client told to spawn bots before its roster holds the room's players waits for them
  // (10 s at most), so every client deals the same slots.
  void OnSpawnBotMessage();
  // Gives a hero its scoreboard position (skipped without a HUD).
  void SetAvatarInGUI(Character& hero) override;
  // Puts a bot controller into its team's slot; out-of-range slots are refused.
  bool hasBotSlot(int team, int index) const override;
  void putBotInSlot(int team, int index, Component& controller) override;
  void clearBotSlot(int team, int index);

  // --- battle and clock
  void StartBattle();
  // Ends the match on this client; runs once.
  void BeginEndGame();
  // Ends the movement of every hero on the roster that still exists.
  void StopHeroes();
  // Ends every bot this client runs.
  void StopOwnBots();
  // The master's end message: the time-up step first if this clock has not got there.
  void OnEndGameMessage();
  // Heroes and bots forward their hits and deaths here.
  void AddDamageGaven(PlayerId playerID, float damage) override;
  void AddKilled(PlayerId playerDeathID, PlayerId playerKilledID) override;
  void IgnoredAfterEnd(const IgnoredEvent& event) override { ignoredAfterEnd_.push_back(event); }
  const std::vector<IgnoredEvent>& ignoredAfterEnd() const { return ignoredAfterEnd_; }
  // Plays a cue of `audioClips` unless the match has ended.
  void PlayAudio(int indexAudio);
  // The match's result cue: `victory` or `lose`.
  void PlayResultCue(bool won);
  void PlayAudioByScore();

  // --- cameras
  void GetTeamMate() override;
  void SwitchCam();
  void PlayerCharacterTPS() override;
  void PlayerCharacterFPS() override;
  // A mode's end shown through `camDeploy`: the other cameras hidden, the local hero in
  // third person.
  void ShowDeployCamera(GameObject* camDeploy);

  // --- leaving
  void SetupButton();
  void LeaveRoom();
  void _GoHome();
  void QuitGame();
  void CancelQuitGame();
  void ConfirmQuitGame();

  // The local player's actor number (1 offline) and room position (-1 when missing).
  int localActor() const;
  // The local hero's side, or `playerTeam` while there is none.
  Team localTeam() const;
  int roomPosition() const;
  bool isMaster() const override;
  bool offline() const;
  // Seconds of world time since this arena loaded when the battle started / the match
  // ended on this client; negative until then.
  double battleStartedAt() const { return battleStartedAt_; }
  double endedAt() const { return endedAt_; }
  // When this client's clock ran out, on the same scale; negative until then.
  double timeUpAt() const { return timeUpAt_; }
  double sinceArenaLoaded() const;

  bool battleStarted() const override { return startedGame; }
  bool matchEnded() const override { return endGame; }
  Character* localHero() const override { return playerCharacter.get(); }
  int respawnSeconds() const override { return maxTimeRespawn; }
  AudioSource* music() const override;
  HudHooks* hud() const override;
  // Asked of the mode's rules (ModeHooks); no rules: robots stay down, a deploy does nothing.
  bool robotsMayRespawn() const override;
  void bombDeployed(float endSeconds) override;

  // --- scene settings and state (names as the match has always used them)
  Ref<GameObject> camera;
  Ref<Hud> gUIController;
  Ref<Character> playerCharacter;
  std::vector<Ref<GameObject>> tranformTeams;
  std::vector<Ref<GameObject>> trasformAITeams;
  int playerTeam = kTeamRed;
  int playerHero = 0;
  Ref<GameObject> pathPoint;
  float startTime = 0.0f;
  float currentTime = 0.0f;
  int timeOfMatch = 0;
  Ref<Animator> timeAnimator;
  bool startedGame = false;
  bool endGame = false;
  Ref<AudioSource> audioSource;
  std::vector<std::string> audioClips;  // 0 end, 1 ten seconds, 2 five seconds, 3 start
  std::string victory;
  std::string lose;
  std::vector<TemplateRef> heroes;
  std::vector<Ref<BaseGate>> homeConrtollers;
  int maxTimeRespawn = 10;
  int timeWaitBattle = 30;
  int startTimeRespawn = 10;
  Ref<GameObject> audioListener;
  int gameMode = 0;
  Ref<GameObject> camFPS;
  Ref<GameObject> camOverview;
  Ref<CameraController> cameraController;  // the third-person rig; follows the local hero
  Ref<GameObject> cams;
  int currentCam = 0;
  std::vector<TeamBotSlots> aIInteams;
  bool spawnBoted = false;
  std::vector<Ref<Component>> aiMineSpawns;
  Ref<GameObject> loadingPanel;
  std::vector<std::string> hints;
  Ref<GameObject> confirmQuitGamePanel;
  bool playEndgameAudio = false;

 private:
  RealtimeClient* net() const;
  void chooseTeam();
  // The local player's side among the room's players, balanced over "no preference".
  Team balancedTeam(Team ownWish) const;
  Routine WaitTimeOutPlayerJoin();
  Routine WaitBattleCountDown();
  Routine WaitOutTimeStartBattle();
  Routine WaitSpawnBot();
  Routine WaitRosterThenSpawnBot();
  // The player ids of the room's players (`humanPlayerId`; 0 offline).
  std::vector<PlayerId> roomPlayerIds() const;
  // The roster's heroes of the room's players per team, bots and robots left out.
  std::array<int, 2> playersHeroesByTeam() const;
  bool playersHeroesIn() const;
  // The local hero's pictures on the HUD: the ultimate icon, the avatars.
  void showHeroPictures(Hud& gui, const Character& hero) const;
  // Spawns one bot (or robot) controller at spawn point `place.spawnPoint` of
  // `points[place.team]` and its hero; a missing point spawns nothing and is logged.
  void spawnBotController(const std::string& path, const std::vector<Ref<GameObject>>& points,
                          const BotPlacement& place, const TemplateRef& hero);
  // The battle's start for the heroes this client runs: hits count, the local hero is freed.
  void armOwnHeroes();
  void armHero(Character& hero);
  Routine CountTime();
  Routine WaitEndGameTimeOut();
  Routine WaitShowGoHome();
  Routine WaitQuitGame();
  void payPendingCoins();
  void countdownFinished();
  void TimeUp();
  void chooseImpostors();
  // Master: the room property every client draws its medkits from.
  void shareMedkitSeed(int seed);
  void openGates();
  void showTPSDragArea(bool on);
  void playClip(const std::string& clip, float volume = 1.0f);
  std::string clockText(int left) const;

  bool allLoaded_ = false;
  bool allLoadedBeforeStart_ = false;
  bool timeUpDone_ = false;
  bool endStarted_ = false;
  double sceneStartedAt_ = 0.0;
  double battleStartedAt_ = -1.0;
  double endedAt_ = -1.0;
  double timeUpAt_ = -1.0;
  bool missingPositionLogged_ = false;
  std::vector<IgnoredEvent> ignoredAfterEnd_;
};

}  // namespace skirmish
