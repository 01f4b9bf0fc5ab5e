#pragma once
// The autopilot: plays the local player's hero in headless runs through the paths a
// person uses. It walks with the keyboard axes and works the HUD with one finger (the
// look area, the fire button that aims while held, jump, weapon and ultimate buttons);
// it sees what the first-person view shows (the bots' scan, in the camera's cone) and
// knows what a player of the arena knows (its patrol points, the mode's place for him
// such as the payload's cart or a briefcase, its own weapons' reach). It does nothing
// else to the hero. Its choices draw on a generator of its own seeded from the world's
// seed, so a run repeats and the world's own draws stay as they were.
//
//   addAutopilot(world);   // before addPlatformSystems, as a window's input is
//
// Each frame it acts at the start of the deliver phase. No allocation per frame.

#include <array>
#include <vector>

#include "bots/field_of_view.h"
#include "bots/hud_finger.h"
#include "bots/path_follower.h"
#include "common/random.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class Character;
class CharacterMovement;
class HeroController;
class Hud;

struct AutopilotSettings {
  float scanSeconds = 0.1f;
  // How long a target must be in view before the first shot.
  float reactionSeconds = 0.3f;
  // How long a lost target's last place is still walked to.
  float chaseSeconds = 3.0f;
  // The finger turns the view by at most this much a second, closing this share of the
  // gap a second (a hand slows as it nears the mark).
  float turnDegreesPerSecond = 400.0f;
  float turnCloseRate = 10.0f;
  // Fires while the aim is off the target's middle by at most this many metres there
  // (with a floor in degrees), and keeps firing up to twice that.
  float aimMetres = 0.35f;
  float aimFloorDegrees = 1.5f;
  // The aim point over a target's feet.
  float aimHeight = 1.0f;
  // How far into the weapon's reach it closes in before it holds and strafes.
  float engageShare = 0.7f;
  float strafeSeconds = 1.5f;
  // Below this movement in a second while walking it counts as stuck: jumps, then
  // chooses another way.
  float stuckMetres = 0.4f;
  float waypointSeconds = 25.0f;
  float waypointReached = 2.0f;
  PathSettings path;
};

class Autopilot final : public WorldSystem {
 public:
  Autopilot(World& world, AutopilotSettings settings);

  std::string_view timingName() const override { return "autopilot"; }
  void deliver() override;
  void sceneLoaded(int buildIndex) override;
  void sceneUnloading() override;

  // What it is after, for tests: the enemy in view, or null.
  const HealthController* target() const;
  const HudFinger& finger() const { return finger_; }

 private:
  struct Widgets {
    Ref<ui::DragArea> look;
    Ref<ui::DragArea> fire;
    Ref<ui::Button> jump;
    Ref<ui::Button> ultimate;
    Ref<GameObject> ultimateCover;
    std::array<Ref<ui::Button>, 2> weapons;
  };
  // The view: yaw and pitch in degrees, a positive pitch looks down.
  struct Angles {
    float yaw = 0.0f;
    float pitch = 0.0f;
  };

  Character* playableHero() const;
  void standStill();
  void see(const Character& hero, const CharacterMovement& movement, double now);
  Vec3 goal(const Character& hero, double now);
  bool chooseWaypoint(const Character& hero);
  Vec3 aimPoint() const;
  static Angles anglesOf(const Vec3& direction);
  // This frame's turn of the view from one direction towards another, in degrees.
  Vec2 turnStep(const Vec3& from, const Vec3& to) const;
  void look(const Character& hero, const CharacterMovement& movement, const Vec3& walkTo, double now);
  bool wantsFire(const Character& hero, float aimError, double now) const;
  ui::Button* wantedTap(const Character& hero, double now);
  void tap(ui::Button& button, double now);
  static int fightingWeapon(const HeroController& control);
  void walk(const Character& hero, const Vec3& walkTo, double now);
  void checkProgress(const Character& hero, double now);

  World& world_;
  AutopilotSettings settings_;
  Random random_;
  HudFinger finger_;
  PathFollower path_;
  Widgets widgets_;

  std::vector<Collider*> scanColliders_;
  std::vector<Ref<HealthController>> seenEnemies_;
  std::vector<Ref<HealthController>> seenMates_;
  Ref<HealthController> target_;
  double nextScanAt_ = 0.0;
  double targetSince_ = 0.0;
  Vec3 lastSeen_{0.0f};
  double lastSeenAt_ = -1e9;
  bool firing_ = false;

  Vec3 waypoint_{0.0f};
  bool hasWaypoint_ = false;
  bool objective_ = false;  // walking to a mode's place that comes first: no holding to strafe
  double waypointUntil_ = 0.0;
  float strafe_ = 1.0f;
  double strafeUntil_ = 0.0;
  Vec3 progressFrom_{0.0f};
  double progressAt_ = 0.0;
  int stuckChecks_ = 0;
  bool jumpWanted_ = false;
  bool walking_ = false;
  double ultimateTriedAt_ = -1e9;
  double weaponTriedAt_ = -1e9;
  float viewAngle_ = 90.0f;  // degrees across the screen
};

// Puts the local player's hero on the autopilot. Add it before the platform systems (as
// a window's input): its events must come before the widgets take theirs.
Autopilot& addAutopilot(World& world, AutopilotSettings settings = {});

}  // namespace skirmish
