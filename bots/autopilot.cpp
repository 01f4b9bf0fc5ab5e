/*
 * Plays the local hero through the same controls a player has: one simulated finger for looking,
 * firing and buttons, and the two movement axes for walking. Each frame deliver scans for enemies
 * when due, picks a goal, asks the path for the next point, then either taps a button or turns the
 * view, and finally walks and checks for progress. The finger can hold one widget at a time, which
 * is why a tap and a look never share a frame. The order is binding, since goal sets objective_
 * for walk, and walk sets walking_ for checkProgress. sceneLoaded must have bound the widgets
 * before the finger has anything to press.
 */
#include "bots/autopilot.h"

#include <cmath>
#include <limits>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/hud.h"
#include "match/mode_hooks.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
// Minus infinity makes any elapsed time infinite, so a sighting stamped with it is always too old
// to chase.
constexpr double kNever = -std::numeric_limits<double>::infinity();
constexpr std::size_t kHeroesInSight = 16;
constexpr float kSightRadius = 40.0f;
constexpr float kProgressSeconds = 1.0f;
// With one check per second, a hero that stays stuck gets a new route after about three seconds;
// each failed check before that only asks for a jump.
constexpr int kStuckChecksBeforeDetour = 3;
// Counted from the last completed tap, so a press that changed nothing is not repeated every
// frame.
constexpr double kUltimateRetrySeconds = 2.0;
constexpr double kWeaponRetrySeconds = 1.0;
// Below this the finger rests: a hand does not correct a hair's breadth.
constexpr float kRestDegrees = 0.02f;
// Closer than this (horizontally) a target is under the hero: no strafing around it.
constexpr float kTooClose = 0.3f;

Vec3 horizontal(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

// A vector of almost no length gives 0, meaning no error. The clamp keeps rounding just past 1
// from turning acos into NaN.
float angleBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a);
  const float lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0.0f;
  return glm::degrees(std::acos(clampf(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

// The horizontal field of view of a camera of that vertical one on a screen of that shape.
float horizontalFieldOfView(float verticalDegrees, Vec2 screen) {
  // Scaling happens on the tangent of the half angle, not on the angle: 60 degrees vertical on a
  // 16:9 screen gives about 91.5 horizontal, not 107. A screen without height is taken as 16:9.
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
  return glm::degrees(2.0f * std::atan(std::tan(glm::radians(verticalDegrees) / 2.0f) * aspect));
}

// A hidden enemy counts as gone, so hiding breaks the lock just as death does.
bool liveEnemy(const HealthController* h) { return h != nullptr && !h->death && !h->hided; }
}  // namespace

Autopilot::Autopilot(World& world, AutopilotSettings settings)
    : world_(world),
      settings_(settings),
      // Its own stream, so the world's draws stay those of a run without it.
      random_(world.random().seed() * 0x9E3779B97F4A7C15ull + 0x5A17),
      finger_(world),
      path_(settings.path) {
  scanColliders_.reserve(kHeroesInSight);
  seenEnemies_.reserve(1);
  seenMates_.reserve(kHeroesInSight);
}

// Everything tied to the old scene is dropped before the new widgets are looked up. Without a HUD
// the widgets stay empty, and look and wantedTap then find nothing to press.
void Autopilot::sceneLoaded(int buildIndex) {
  (void)buildIndex;
  widgets_ = {};
  target_ = {};
  hasWaypoint_ = false;
  lastSeenAt_ = kNever;
  path_.clear();
  Hud* hud = Hud::instan(world_);
  if (hud == nullptr) return;
  widgets_.look = hud->roateCharacter;
  if (GameObject* fire = world_.find("Canvas/FireButton", true)) widgets_.fire = fire->getComponent<ui::DragArea>();
  if (GameObject* jump = world_.find("Canvas/JumpButton", true)) widgets_.jump = jump->getComponent<ui::Button>();
  if (GameObject* ultimate = hud->ultimateButton.get()) widgets_.ultimate = ultimate->getComponent<ui::Button>();
  widgets_.ultimateCover = hud->hideUltimateButton;
  for (std::size_t i = 0; i < widgets_.weapons.size(); ++i) {
    if (ui::Image* icon = hud->weaponIcons[i].get())
      widgets_.weapons[i] = icon->gameObject().getComponent<ui::Button>();
  }
  const ui::UiSystem* ui = world_.system<ui::UiSystem>();
  // Limits sight to the width the camera shows, so the autopilot does not react to enemies off
  // screen.
  viewAngle_ =
      horizontalFieldOfView(hud->fieldOfView, ui != nullptr ? ui->screenSize() : ui::UiSystem::kReferenceScreen);
}

void Autopilot::sceneUnloading() {
  // The finger must let go while the widget it holds is still there; only then are the references
  // cleared.
  finger_.lift();
  widgets_ = {};
}

const HealthController* Autopilot::target() const { return target_.get(); }

// Null outside a running battle, and also for a hero that is dead, not in first person or without
// movement. deliver relies on this when it dereferences characterMovement unchecked.
Character* Autopilot::playableHero() const {
  const MatchHooks* match = MatchHooks::of(world_);
  if (match == nullptr || !match->battleStarted() || match->matchEnded()) return nullptr;
  Character* hero = match->localHero();
  if (hero == nullptr || hero->death || !hero->FPSMode || !hero->characterMovement) return nullptr;
  return hero;
}

void Autopilot::deliver() {
  finger_.beginFrame();
  Character* hero = playableHero();
  if (hero == nullptr) {
    standStill();
    return;
  }
  CharacterMovement& movement = *hero->characterMovement;
  const double now = world_.time().time;
  if (now >= nextScanAt_) {
    see(*hero, movement, now);
    nextScanAt_ = now + settings_.scanSeconds;
  }
  // Scans are spaced out, so a target that dies or hides between two of them is dropped here on
  // the very next frame.
  if (!liveEnemy(target_.get())) target_ = {};
  const Vec3 at = hero->transform().position();
  // goal runs every frame and has side effects: it sets objective_, may forget the last sighting
  // and may draw a new waypoint.
  path_.update(world_.system<NavigationWorld>(), at, goal(*hero, now), now);
  const Vec3 walkTo = path_.next(at);
  // A wanted tap takes the finger for this frame, so the view does not turn; walking goes on
  // because it uses the axes.
  if (ui::Button* button = wantedTap(*hero, now)) {
    tap(*button, now);
  } else {
    look(*hero, movement, walkTo, now);
  }
  walk(*hero, walkTo, now);
  checkProgress(*hero, now);
}

// Hands off: the finger up, the keys let go. A dead hero's respawn starts afresh.
void Autopilot::standStill() {
  finger_.lift();
  InputState& input = world_.input();
  input.setAxis("Horizontal", 0.0f);
  input.setAxis("Vertical", 0.0f);
  // Clearing the target also restarts the reaction delay, since the next enemy seen counts as new.
  target_ = {};
  firing_ = false;
  walking_ = false;
}

// --- seeing

void Autopilot::see(const Character& hero, const CharacterMovement& movement, double now) {
  const PhysicsWorld* physics = world_.system<PhysicsWorld>();
  const GameObject* view = movement.FPS.get();
  if (physics == nullptr || view == nullptr) return;
  ViewSettings sight;
  sight.viewRadius = kSightRadius;
  sight.viewAngle = viewAngle_;
  scanForTargets(*physics, hero.transform().position(), view->transform().forward(), hero.team, sight, &hero,
                 {scanColliders_, seenEnemies_, seenMates_});
  HealthController* seen = seenEnemies_.empty() ? nullptr : seenEnemies_.front().get();
  // The time is stamped only when the target changes, so the reaction delay runs once per target
  // rather than once per scan.
  if (seen != target_.get()) {
    target_ = seen;
    targetSince_ = now;
  }
  if (seen != nullptr) {
    lastSeen_ = seen->transform().position();
    lastSeenAt_ = now;
  }
}

// The mode's place when it comes before enemies; else the target while in view, where it
// was last seen for a while, else the mode's place, else a patrol point.
Vec3 Autopilot::goal(const Character& hero, double now) {
  const Vec3 at = hero.transform().position();
  const ModeHooks* rules = ModeHooks::of(world_);
  const ModeHooks::Objective place = rules != nullptr ? rules->objective(hero) : ModeHooks::Objective{};
  // Inside the place's radius the goal is the hero's own position, which makes it hold its ground.
  const Vec3 toPlace = groundDistance(at, place.at) > place.radius ? place.at : at;
  objective_ = place.any() && place.beforeEnemies;
  if (objective_) return toPlace;
  if (const HealthController* t = target_.get()) return t->transform().position();
  if (now - lastSeenAt_ < settings_.chaseSeconds) {
    if (groundDistance(at, lastSeen_) > settings_.waypointReached) return lastSeen_;
    // Having reached the spot without finding the enemy, it forgets the sighting; otherwise it
    // would walk back there until the chase time ran out.
    lastSeenAt_ = kNever;
  }
  if (place.any()) return toPlace;
  const bool reached = hasWaypoint_ && groundDistance(at, waypoint_) < settings_.waypointReached;
  // The time limit replaces a waypoint that cannot be reached. If none could be chosen, the next
  // frame tries again.
  if (!hasWaypoint_ || reached || now >= waypointUntil_) {
    hasWaypoint_ = chooseWaypoint(hero);
    waypointUntil_ = now + settings_.waypointSeconds;
  }
  return hasWaypoint_ ? waypoint_ : at;
}

// The arena's patrol points, as a player knows the map; without any, the enemy's side.
bool Autopilot::chooseWaypoint(const Character& hero) {
  const ArenaManager* arena = ArenaManager::instan(world_);
  if (arena == nullptr) return false;
  const GameObject* points = arena->pathPoint.get();
  if (points == nullptr || points->transform().childCount() == 0) {
    const auto enemy = static_cast<std::size_t>(hero.enemyTeam);
    // An enemy team outside the arena's list gives no points, and the caller then stays where it
    // is.
    points = enemy < arena->tranformTeams.size() ? arena->tranformTeams[enemy].get() : nullptr;
  }
  const int count = points != nullptr ? points->transform().childCount() : 0;
  if (count == 0) return false;
  waypoint_ = points->transform().child(random_.range(0, count)).position();
  return true;
}

// The zero vector stands for no target, so look calls this only when it has one.
Vec3 Autopilot::aimPoint() const {
  const HealthController* t = target_.get();
  return t != nullptr ? t->transform().position() + Vec3(0.0f, settings_.aimHeight, 0.0f) : Vec3(0.0f);
}

// --- the finger: looking and firing

Autopilot::Angles Autopilot::anglesOf(const Vec3& direction) {
  // Yaw is measured from +Z towards +X and a positive pitch points down: (1, 0, 0) gives yaw 90,
  // pitch 0, and (0, -1, 0) gives pitch 90.
  const float length = glm::length(direction);
  if (length < 1e-6f) return {};
  return {glm::degrees(std::atan2(direction.x, direction.z)),
          glm::degrees(std::asin(clampf(-direction.y / length, -1.0f, 1.0f)))};
}

Vec2 Autopilot::turnStep(const Vec3& from, const Vec3& to) const {
  const Angles have = anglesOf(from);
  const Angles want = anglesOf(to);
  // Yaw takes the short way round: from 170 to -170 is a turn of 20, not -340.
  const Vec2 gap(deltaAngle(have.yaw, want.yaw), want.pitch - have.pitch);
  const float dt = world_.time().deltaTime;
  // Closes a share of the gap each frame, then caps it by the turning speed. With a close rate of
  // 10, a cap of 90 degrees per second and a 0.02 s frame, a gap of 30 asks for 6 degrees and gets
  // 1.8. The limit of 1 prevents overshoot on long frames.
  Vec2 step = gap * std::min(1.0f, settings_.turnCloseRate * dt);
  const float most = settings_.turnDegreesPerSecond * dt;
  if (glm::length(step) > most) step *= most / glm::length(step);
  return glm::length(step) < kRestDegrees ? Vec2(0.0f) : step;
}

void Autopilot::look(const Character& hero, const CharacterMovement& movement, const Vec3& walkTo, double now) {
  const GameObject* view = movement.FPS.get();
  ui::DragArea* lookArea = widgets_.look.get();
  ui::DragArea* fireButton = widgets_.fire.get();
  if (view == nullptr || lookArea == nullptr || fireButton == nullptr || movement.rotationSpeed <= 0.0f) return;
  const Vec3 eye = view->transform().position();
  const Vec3 forward = view->transform().forward();
  Vec3 wanted = target_ ? aimPoint() - eye : horizontal(walkTo - hero.transform().position());
  // Walking, the view levels out along the way; at the goal it stays as it is.
  if (glm::length(wanted) < 1e-3f) wanted = horizontal(forward);
  // wantsFire still reads the previous firing_ here, which is what gives it a wider tolerance once
  // shooting has begun.
  firing_ = target_ && wantsFire(hero, angleBetween(forward, wanted), now);
  const Vec2 step = turnStep(forward, wanted);
  // Look delta: right turns right, up looks up (a positive pitch looks down).
  const Vec2 drag = Vec2(step.x, -step.y) / movement.rotationSpeed;
  if (firing_) {
    // A finger already on the button stays down, so fire is continuous, and the same finger drags
    // to follow the target.
    if (!finger_.holds(*fireButton)) {
      finger_.lift();
      finger_.press(*fireButton);
    }
  } else if (finger_.holds(*fireButton)) {
    finger_.lift();
  }
  // Comes after the fire handling, so a view already on target still presses or releases the
  // button.
  if (step == Vec2(0.0f)) return;
  if (!finger_.down()) finger_.press(*lookArea);
  if (finger_.down()) finger_.drag(drag);
}

bool Autopilot::wantsFire(const Character& hero, float aimError, double now) const {
  const HealthController* t = target_.get();
  if (t == nullptr || now - targetSince_ < settings_.reactionSeconds) return false;
  const float distance = glm::distance(hero.transform().position(), t->transform().position());
  if (distance > hero.distanceActtack) return false;
  // Turns an allowed miss in metres into an angle: 0.5 m is about 2.9 degrees at 10 m and 1.4 at
  // 20 m, never less than the floor. The minimum distance avoids dividing by zero.
  const float tolerance =
      std::max(settings_.aimFloorDegrees, glm::degrees(std::atan(settings_.aimMetres / std::max(distance, 0.1f))));
  // Twice the tolerance while firing, so a small drift at the edge does not make the trigger
  // flicker.
  return aimError <= (firing_ ? 2.0f * tolerance : tolerance);
}

// --- the finger: buttons

// A button worth a press now, shown: the fighting weapon, the ultimate in a fight, a jump
// when stuck. The fire button goes up for it.
ui::Button* Autopilot::wantedTap(const Character& hero, double now) {
  // The order below is the priority: weapon first, then ultimate, then jump. A button that is off
  // screen or still within its retry pause yields to the next.
  const HeroController* control = hero.characterController.get();
  if (control == nullptr) return nullptr;
  const int weapon = fightingWeapon(*control);
  ui::Button* weaponButton = widgets_.weapons[static_cast<std::size_t>(weapon)].get();
  if (weapon != control->currentWeapon && now >= weaponTriedAt_ + kWeaponRetrySeconds && weaponButton != nullptr &&
      finger_.onScreen(*weaponButton)) {
    return weaponButton;
  }
  ui::Button* ultimate = widgets_.ultimate.get();
  const GameObject* cover = widgets_.ultimateCover.get();
  if (target_ && now >= ultimateTriedAt_ + kUltimateRetrySeconds && ultimate != nullptr &&
      (cover == nullptr || !cover->activeInHierarchy()) && finger_.onScreen(*ultimate)) {
    return ultimate;
  }
  ui::Button* jump = widgets_.jump.get();
  if (jumpWanted_ && jump != nullptr && finger_.onScreen(*jump)) return jump;
  return nullptr;
}

// A finger that holds something lets go first; the press comes the frame after.
void Autopilot::tap(ui::Button& button, double now) {
  if (!finger_.free()) {
    finger_.lift();
    firing_ = false;
    return;
  }
  // The marks below change only when the tap went through, so a failed one is tried again without
  // a pause.
  if (!finger_.tap(button)) return;
  if (&button == widgets_.jump.get()) jumpWanted_ = false;
  if (&button == widgets_.ultimate.get()) ultimateTriedAt_ = now;
  for (const Ref<ui::Button>& weapon : widgets_.weapons) {
    if (&button == weapon.get()) weaponTriedAt_ = now;
  }
}

// The weapon of the longer reach; of two alike the second, as the first of such a pair is
// a tool (a heal beam, a wrench).
int Autopilot::fightingWeapon(const HeroController& control) {
  const std::vector<float>& reach = control.distanceAttacks;
  // With fewer than two weapons the current one is the answer, so wantedTap sees no switch to
  // make.
  if (reach.size() < 2 || control.FPSVisuals.size() < 2) return control.currentWeapon;
  return reach[0] > reach[1] ? 0 : 1;
}

// --- walking

void Autopilot::walk(const Character& hero, const Vec3& walkTo, double now) {
  const Vec3 at = hero.transform().position();
  Vec3 direction = horizontal(walkTo - at);
  // When the mode's place comes first, the target is ignored for walking, though look still aims
  // and fires at it.
  if (const HealthController* t = objective_ ? nullptr : target_.get()) {
    const Vec3 toTarget = horizontal(t->transform().position() - at);
    const float distance = glm::length(toTarget);
    const float reach = hero.distanceActtack;
    if (distance > kTooClose && distance <= reach) {
      // In reach: close in to a share of it, then hold and strafe.
      const Vec3 ahead = toTarget / distance;
      // Ahead turned a quarter to the right on the ground: (0, 0, 1) gives (1, 0, 0).
      const Vec3 side(ahead.z, 0.0f, -ahead.x);
      if (now >= strafeUntil_) {
        strafe_ = random_.value() < 0.5f ? -1.0f : 1.0f;
        strafeUntil_ = now + random_.range(0.5f, 1.5f) * settings_.strafeSeconds;
      }
      // With a reach of 20 and a share of 0.7, the hero at 16 closes in diagonally while strafing,
      // and at 12 it only strafes.
      const float approach = distance > reach * settings_.engageShare ? 1.0f : 0.0f;
      direction = ahead * approach + side * strafe_;
    }
  }
  const float length = glm::length(direction);
  // Within 0.3 of its goal the hero stands still instead of jittering around it. Strafing
  // directions have a length of at least 1, so they pass.
  walking_ = length > 0.3f;
  // Normalised, so closing in and strafing together is no faster than either alone.
  const Vec3 move = walking_ ? direction / length : Vec3(0.0f);
  // The axes move the hero along its own right and forward.
  InputState& input = world_.input();
  input.setAxis("Horizontal", glm::dot(move, hero.transform().right()));
  input.setAxis("Vertical", glm::dot(move, hero.transform().forward()));
}

void Autopilot::checkProgress(const Character& hero, double now) {
  if (now - progressAt_ < kProgressSeconds) return;
  const Vec3 at = hero.transform().position();
  // Only a hero that meant to walk can be stuck; one holding its place resets the count.
  if (walking_ && groundDistance(at, progressFrom_) < settings_.stuckMetres) {
    jumpWanted_ = true;
    if (++stuckChecks_ >= kStuckChecksBeforeDetour) {
      // Dropping waypoint, last sighting and path together forces goal and path to start over, as
      // keeping one could lead back to the same obstacle.
      hasWaypoint_ = false;
      lastSeenAt_ = kNever;
      path_.clear();
      stuckChecks_ = 0;
    }
  } else {
    stuckChecks_ = 0;
  }
  progressFrom_ = at;
  progressAt_ = now;
}

// Must run before the UI system exists, which the assertion enforces. If an autopilot is already
// there it is returned as it is, and the new settings are ignored.
Autopilot& addAutopilot(World& world, AutopilotSettings settings) {
  SKIRMISH_ASSERT(world.system<ui::UiSystem>() == nullptr, "add the autopilot before the platform systems");
  if (Autopilot* existing = world.system<Autopilot>()) return *existing;
  return world.addSystem(std::make_unique<Autopilot>(world, settings));
}

}  // namespace skirmish
