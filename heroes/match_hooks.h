#pragma once
// What a hero needs from the match it plays in, and from the bots and the mode's pieces
// that carry it. Heroes come before the match in the order of folders, so they never
// include it: the match's components derive from these and register as the world's
// singletons (`of(world)`), the bots and the briefcase are found on their objects. Every
// look-up may find nothing: a hero outside an arena (a lone hero in a test, the home
// screen) plays with no match at all.

#include <vector>

#include "common/types.h"
#include "heroes/roster_entry.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class AudioSource;
class Character;
class HudHooks;

// A hit ("hit", with its amount) or a death ("death") on `playerID` by `by`.
struct IgnoredEvent {
  const char* kind = "hit";
  PlayerId playerID = kNoPlayer;
  PlayerId by = kNoPlayer;
  float amount = 0.0f;
};

// The match controller of the arena (ArenaManager).
class MatchHooks : public Component {
 public:
  static MatchHooks* of(World& world) { return world.singleton<MatchHooks>(); }

  virtual bool inMode(GameMode mode) const = 0;
  // The battle started / the match ended on this client.
  virtual bool battleStarted() const = 0;
  virtual bool matchEnded() const = 0;
  virtual bool isMaster() const = 0;
  // The local player's hero, or null before it spawned.
  virtual Character* localHero() const = 0;
  // The longest respawn wait of the match, in seconds.
  virtual int respawnSeconds() const = 0;
  // The arena's music source, or null.
  virtual AudioSource* music() const = 0;
  // The arena's HUD, or null.
  virtual HudHooks* hud() const = 0;

  // Hits and deaths credited to the board.
  virtual void AddDamageGaven(PlayerId playerID, float damage) = 0;
  virtual void AddKilled(PlayerId playerDeathID, PlayerId playerKilledID) = 0;
  // A hit or a death that reached this client after its own end and was dropped.
  virtual void IgnoredAfterEnd(const IgnoredEvent& event) = 0;
  // Gives a hero its scoreboard position (nothing without a HUD).
  virtual void SetAvatarInGUI(Character& hero) = 0;
  // The cameras of the local hero's views, and the view of a living teammate.
  virtual void PlayerCharacterFPS() = 0;
  virtual void PlayerCharacterTPS() = 0;
  virtual void GetTeamMate() = 0;

  // The teams' bot slots: whether slot `index` of `team` exists, and filling it;
  // out-of-range slots are refused.
  virtual bool hasBotSlot(int team, int index) const = 0;
  virtual void putBotInSlot(int team, int index, Component& controller) = 0;

  // The mode's say: whether dead robots may come back now (never outside robot waves),
  // and a robot's bomb or tank deployed, which ends the match after `endSeconds`.
  virtual bool robotsMayRespawn() const = 0;
  virtual void bombDeployed(float endSeconds) = 0;
};

// Whether the world's arena plays `mode`; false outside an arena.
inline bool arenaPlays(World& world, GameMode mode) {
  const MatchHooks* match = MatchHooks::of(world);
  return match != nullptr && match->inMode(mode);
}

// The arena's roster (MatchProperties): every hero of the match, live or gone.
class RosterHooks : public Component {
 public:
  static RosterHooks* of(World& world) { return world.singleton<RosterHooks>(); }

  enum class Admission { Added, Ignored, Rejected };
  // Enters a hero; a rejected one is on its way out.
  virtual Admission AddCharacter(Character& character) = 0;
  // The first roster entry with this id, or null.
  virtual const RosterEntry* entry(PlayerId playerID) const = 0;
  // The live hero of that entry, or null (not listed, or gone).
  virtual Character* getCharacter(PlayerId playerID) const = 0;
  virtual const std::vector<RosterEntry>& characters() const = 0;
};

// The local player's heads-up display (GUIController). Texts and objects may be missing
// from a scene: each read may be null.
class HudHooks : public Component {
 public:
  static HudHooks* of(World& world) { return world.singleton<HudHooks>(); }

  // The local hero's health bar.
  virtual GameObject* healthBar() const = 0;
  // The line of who killed the local hero (also the briefcase message).
  virtual ui::Text* killedText() const = 0;
  virtual ui::Text* respawnText() const = 0;
  // The scoreboard's death mark and respawn seconds of a position (null also for -1).
  virtual GameObject* hideAvatar(int indexInGui) const = 0;
  virtual ui::Text* txtTimeLeft(int indexInGui) const = 0;
  virtual bool musicOff() const = 0;

  virtual void HideButtonUltimate(int seconds) = 0;
  virtual void ShowBlockPanel(bool on) = 0;
  // The Sniper's scope: open (`scopeOpen`), shown around shots, closed for good.
  virtual bool scopeOpen() const = 0;
  virtual void ForceScope() = 0;
  virtual void ForceEndScope() = 0;
  virtual void EndScope() = 0;
};

// The match clock (TimeCounter).
class ClockHooks : public Component {
 public:
  static ClockHooks* of(World& world) { return world.singleton<ClockHooks>(); }
  // Seconds since the clock started; 0 before.
  virtual float GetTime() const = 0;
};

// A bot controller as its hero and the match see it; it sits on the bot's network object.
class BotHooks : public Component {
 public:
  // Owning client: spawns the hero of slot `index`, names, announces, binds and dresses it.
  // False when no hero came of it: not spawned, or refused by the roster (which removes it).
  virtual bool CreateCharacter(const TemplateRef& hero, int index, int team, int id, int viewID) = 0;
  // Every client: wires this controller and the hero.
  virtual void SetUpAi(int team, Character& hero) = 0;
  // Owning client, from the match controller: the battle starts / the match is over.
  virtual void StartBattle() = 0;
  virtual void EndGame() = 0;
  // The bound hero, or null.
  virtual Character* hero() const = 0;
};

// A briefcase its carrier may drop (capture the flag).
class BriefcaseHooks : public Component {
 public:
  virtual void Drop() = 0;
};

}  // namespace skirmish
