/*
 * Runs a cage's value down from maxHealth to zero and marks it free at the end. StartCage resets
 * the state and starts the WearOut routine, which charges a fixed amount per step, while trigger
 * callbacks pass hits to shotBy. Both routes end in lose, the one place that lowers currentHealth_
 * and refreshes the bars and timeRemaining. The routine ends once isFree is set or the value
 * reaches zero.
 */
#include "heroes/cage_controller.h"

#include <algorithm>
#include <cmath>

#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/match_hooks.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace skirmish {

void CageController::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("maxHealth", maxHealth);
  if (maxHealth <= 0) config.fail("maxHealth", "must be above 0");
  config.component("healthFill", healthFill);
  config.component("teammateFillHealth", teammateFillHealth);
  config.component("mineFillHealth", mineFillHealth);
  config.component("healthController", healthController);
  config.object("effect", effect);
  config.component("capsuleColliderChar", capsuleColliderChar);
  config.component("cageCapsule", cageCapsule);
  config.get("timeCage", timeCage);
  if (!(timeCage > 0.0f)) config.fail("timeCage", "must be above 0");
}

void CageController::StartCage() {
  isFree = false;
  paused_ = false;
  currentHealth_ = static_cast<float>(maxHealth);
  timeStartCage = matchTime();
  // Takes nothing off; it only brings the bars and timeRemaining up to the full value.
  lose(0.0f);
  startRoutine(WearOut());
}

void CageController::SetFree() { isFree = true; }

float CageController::matchTime() const {
  const ClockHooks* clock = ClockHooks::of(world());
  return clock != nullptr ? clock->GetTime() : world().time().time;
}

Routine CageController::WearOut() {
  // With maxHealth 100 and timeCage 10 this is 10 a second, so each 0.1 second step takes 1.
  const float perSecond = static_cast<float>(maxHealth) / timeCage;
  while (!isFree && currentHealth_ > 0.0f) {
    co_await Seconds(kStepSeconds);
    // The pause is charged here, on the first step after it, at the ordinary rate: 3 seconds away
    // cost 30 of 100 in a 10 second cage.
    if (paused_) {
      paused_ = false;
      lose(std::max(matchTime() - t1, 0.0f) * perSecond);
    }
    lose(perSecond * kStepSeconds);
  }
  if (currentHealth_ <= 0.0f) isFree = true;
}

void CageController::lose(float amount) {
  currentHealth_ = std::max(currentHealth_ - amount, 0.0f);
  const float fraction = currentHealth_ / static_cast<float>(maxHealth);
  for (const Ref<ui::Image>& bar : {healthFill, teammateFillHealth, mineFillHealth}) {
    if (ui::Image* b = bar.get()) b->setFillAmount(fraction);
  }
  // Truncates to whole seconds: 55 left of 100 in a 10 second cage gives 5.
  timeRemaining = static_cast<int>(timeCage * fraction);
}

void CageController::onApplicationPause(bool paused) {
  // Only the start of a pause is recorded; the routine works out its length later from t1.
  if (!paused) return;
  t1 = matchTime();
  paused_ = true;
}

void CageController::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag("Bullet")) shotBy(other);
}

void CageController::onTriggerStay(Collider& other) {
  if (other.gameObject().compareTag("ThrowFire")) shotBy(other);
}

void CageController::shotBy(Collider& other) {
  const Damage* damage = other.gameObject().getComponent<Damage>();
  const HealthController* caged = healthController.get();
  const RosterHooks* roster = RosterHooks::of(world());
  if (damage == nullptr || caged == nullptr || roster == nullptr || isFree) return;
  const RosterEntry* attacker = roster->entry(damage->attackerID());
  // Only teammates shoot a cage open.
  if (attacker == nullptr || attacker->team() != caged->team) return;
  // A negative amount would refill the cage, and a non-finite one would spoil the value and the
  // bars.
  if (std::isfinite(damage->damage) && damage->damage > 0.0f) lose(damage->damage);
}

}  // namespace skirmish
