/*
 * Drives a bot through coroutines that hand control to each other: patrol in Moment, combat in
 * SpyMoment and sentry building in EngineerUltimate. Each stores its successor in brain_ and
 * returns at once, so one behaviour runs at a time. A separate routine in waitEngineer times when
 * an engineer may build again. The loops test stopped() after they resume and end without a
 * successor, so a fresh start has to come from StartBattle or Relive. Those two and Death act only
 * on bots for which isMine() holds.
 */
#include "bots/ai_controller.h"

#include "bots/bot_movement.h"
#include "bots/field_of_view.h"
#include "heroes/ai_run_around.h"
#include "heroes/character.h"
#include "heroes/classes/engineer_controller.h"
#include "heroes/classes/sentry.h"
#include "heroes/health_controller.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
// Slots for SwitchWeapon. Slot 1 is restored after building and on respawn, where the Spy is given
// it as well.
constexpr int kEngineerWeapon = 1;
constexpr int kWrench = 0;

bool isEngineer(const Character* hero) { return hero != nullptr && hero->is(HeroId::Engineer); }
}  // namespace

void AIController::StartBattle() {
  if (!isMine()) return;
  AIControllerBase::StartBattle();
  startPatrol();
  if (isEngineer(character.get())) startBuildCooldown();
}

// Stops the current brain before starting a new one; otherwise two routines would steer the same
// agent.
void AIController::startPatrol() {
  stopRoutine(brain_);
  brain_ = startRoutine(Moment());
}

void AIController::startBuildCooldown() {
  stopRoutine(waitEngineer);
  waitEngineer = startRoutine(WaitCanBuild());
}

// Patrols until enemy() returns a foe, then hands over to SpyMoment. Any strafing still running is
// called back first, since it would compete with the patrol route.
Routine AIController::Moment() {
  for (;;) {
    if (stopped()) co_return;
    if (AIRunAround* strafing = aIRunAround.get(); strafing != nullptr && !strafing->idle) {
      isAttack = false;
      strafing->Back();
    }
    if (HealthController* foe = enemy()) {
      goTo(foe->transform().position());
      brain_ = startRoutine(SpyMoment());
      co_return;
    }
    walk();
    NavMeshAgent* a = agent.get();
    // Counts as arrived a little early: with a stopping distance of 0.5, anything under 1.5 will
    // do. The bot then idles for a moment, and because the match may end during that pause,
    // stopped() is tested again before a new goal is set.
    if (a != nullptr && distanceTo(a->destination()) < a->stoppingDistance() + 1.0f) {
      co_await Seconds(world().random().range(0.2f, 1.0f));
      if (stopped()) co_return;
      if (a->isOnNavMesh()) goToPatrolPoint();
    }
    BotMovement* movement = botMoment.get();
    // Asked again because a foe may have turned up during the pause. Aiming can start now, and the
    // next pass switches to SpyMoment.
    HealthController* foe = enemy();
    const Character* hero = character.get();
    if (foe != nullptr && movement != nullptr && distanceTo(foe->transform().position()) < hero->distanceActtack) {
      movement->Aim(foe->gameObject());
    } else if (movement != nullptr && movement->aim) {
      movement->EndShoot();
    } else if (isEngineer(hero) && engineerCanBuild && hero->characterController &&
               hero->characterController->canUltimate) {
      // Reached only with no foe in range and no aim left to end, so building does not cut into
      // shooting.
      brain_ = startRoutine(EngineerUltimate());
      co_return;
    }
    co_await NextFrame();
  }
}

// Combat for whatever hero the bot plays. The goal is renewed every frame so that the bot follows
// a moving foe, and the loop ends once enemy() returns null.
Routine AIController::SpyMoment() {
  isAttack = true;
  for (;;) {
    if (stopped()) co_return;
    walk();
    HealthController* foe = enemy();
    BotMovement* movement = botMoment.get();
    if (foe == nullptr) break;
    AIRunAround* strafing = aIRunAround.get();
    if (strafing != nullptr && strafing->idle) strafing->StartRunAround();
    goTo(foe->transform().position());
    const NavMeshAgent* a = agent.get();
    if (movement != nullptr && a != nullptr && distanceTo(a->destination()) < character->distanceActtack) {
      movement->Aim(foe->gameObject());
    }
    useUltimateIfReady();
    co_await NextFrame();
  }
  // Undo what the fight switched on, namely aim, attack flag and strafing, before patrol takes
  // over.
  if (BotMovement* movement = botMoment.get(); movement != nullptr && movement->aim) movement->EndShoot();
  isAttack = false;
  if (AIRunAround* strafing = aIRunAround.get()) strafing->Back();
  goToPatrolPoint();
  brain_ = startRoutine(Moment());
}

// Only raises the flag; Moment acts on it in a later pass, once the ultimate is available too.
Routine AIController::WaitCanBuild() {
  co_await Seconds(static_cast<float>(world().random().range(8, 15)));
  engineerCanBuild = true;
}

// Bounded by the match end and by time: a sentry that never gets ready keeps no bot.
Routine AIController::EngineerUltimate() {
  engineerBuilding = true;
  Character* hero = character.get();
  auto* engineer = hero != nullptr ? dynamic_cast<EngineerController*>(hero->characterController.get()) : nullptr;
  if (engineer != nullptr) engineer->Ultimate();
  // Read after Ultimate(), which is expected to place the sentry. If there is none, the build is
  // skipped but the weapon, flag and cooldown below are still reset.
  Sentry* sentry = engineer != nullptr ? engineer->turret.get() : nullptr;
  if (sentry != nullptr) {
    // Only the wrench builds: the gun would leave the sentry unfinished.
    engineer->SwitchWeapon(kWrench);
    goTo(sentry->transform().position());
    if (BotMovement* movement = botMoment.get()) {
      movement->Aim(sentry->gameObject());
      movement->Move(Vec3(0.0f));
    }
    const double began = world().time().time;
    for (;;) {
      // Fetched anew each frame, as the sentry can disappear while the routine is suspended; null
      // ends the wait.
      sentry = engineer->turret.get();
      if (sentry == nullptr || sentry->realdy || sentry->death || stopped()) break;
      if (world().time().time - began >= kLongestBuild) break;
      co_await NextFrame();
    }
  }
  // Cleared ahead of the stopped() test so that a build ended by the match does not leave it set.
  engineerBuilding = false;
  if (stopped()) co_return;
  if (engineer != nullptr) engineer->SwitchWeapon(kEngineerWeapon);
  if (BotMovement* movement = botMoment.get()) movement->EndShoot();
  // Lowered before the next Moment starts, or patrol could begin another build at once. The
  // cooldown raises it again after 8 to 15 seconds.
  engineerCanBuild = false;
  startBuildCooldown();
  brain_ = startRoutine(Moment());
}

// Halts the agent before disabling it, and cancels the cooldown so that a dead engineer does not
// become ready to build. The brain is not stopped here; startPatrol replaces it on respawn.
void AIController::Death() {
  if (!isMine()) return;
  NavMeshAgent* a = agent.get();
  if (a != nullptr) {
    a->setSpeed(0.0f);
    a->setStopped(true);
  }
  if (skirmish::FieldOfView* view = FieldOfView.get()) view->enemies.clear();
  if (SphereCollider* sphere = sphereCollider.get()) sphere->setEnabled(false);
  engineerCanBuild = false;
  stopRoutine(waitEngineer);
  if (a != nullptr) a->setEnabled(false);
  if (AIRunAround* strafing = aIRunAround.get()) strafing->Back();
}

void AIController::Relive() {
  if (!isMine() || matchEnded()) return;
  NavMeshAgent* a = agent.get();
  // Moved while the agent is still disabled from Death, so it comes back on at the spawn point and
  // not where the bot fell.
  transform().setPosition(defaultPos);
  if (a != nullptr) {
    a->setEnabled(true);
    a->setSpeed(defaultSpeedAI);
    if (a->isOnNavMesh()) {
      a->setStopped(false);
      goToPatrolPoint();
    }
  }
  // startPatrol may cut off a build halfway, and that routine would then never reach its own reset
  // of this flag.
  engineerBuilding = false;
  startPatrol();
  const Character* hero = character.get();
  if (isEngineer(hero)) startBuildCooldown();
  if (hero != nullptr && (hero->is(HeroId::Engineer) || hero->is(HeroId::Spy)) && hero->characterController) {
    hero->characterController->SwitchWeapon(kEngineerWeapon);
  }
}

}  // namespace skirmish
