/*
 * Turns the settings and orders of one agent into calls on the world's NavigationWorld, which owns
 * the crowd that does the moving. Setters store a value first and then ask for the crowd's copy to
 * be refreshed, so an agent outside the crowd loses nothing. Goal, stopped and arrived flags live
 * in the agent and are shared with NavigationWorld, while `crowdIndex_` is read here but set
 * there. Enabling registers the agent and disabling takes it out, keeping its goal.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/world.h"
#include "platform/navigation/navigation_world.h"

namespace skirmish {

NavigationWorld* NavMeshAgent::navigation() const { return world().system<NavigationWorld>(); }

void NavMeshAgent::setSpeed(float speed) {
  speed_ = std::max(speed, 0.0f);
  if (auto* nav = navigation()) nav->agentSettingsChanged(*this);
}

void NavMeshAgent::setAcceleration(float acceleration) {
  acceleration_ = std::max(acceleration, 0.0f);
  if (auto* nav = navigation()) nav->agentSettingsChanged(*this);
}

// The floor of 0.01 keeps the radius above zero, and the crowd's query ranges are multiples of it.
void NavMeshAgent::setRadius(float radius) {
  radius_ = std::max(radius, 0.01f);
  if (auto* nav = navigation()) nav->agentSettingsChanged(*this);
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  auto* nav = navigation();
  if (nav == nullptr || crowdIndex_ < 0) return false;
  const Vec3 previous = goal_;
  const bool had = hasGoal_;
  goal_ = target;
  hasGoal_ = true;
  // setAgentGoal reads `goal_` and `hasGoal_`'s owner directly, so the new goal goes in first and
  // the old one is put back on failure.
  if (!nav->setAgentGoal(*this)) {
    goal_ = previous;
    hasGoal_ = had;
    return false;
  }
  return true;
}

Vec3 NavMeshAgent::destination() const { return hasGoal_ ? goal_ : transform().position(); }

bool NavMeshAgent::hasPath() const { return hasGoal_ && !arrived_ && crowdIndex_ >= 0; }

void NavMeshAgent::resetPath() {
  hasGoal_ = false;
  arrived_ = false;
  if (auto* nav = navigation()) nav->stopAgent(*this);
}

void NavMeshAgent::setStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  auto* nav = navigation();
  if (nav == nullptr) return;
  // Resuming plans again from where the agent stands, even after an arrival, since setAgentGoal
  // clears `arrived_`.
  if (stopped || !hasGoal_) {
    nav->stopAgent(*this);
  } else {
    nav->setAgentGoal(*this);
  }
}

Vec3 NavMeshAgent::velocity() const {
  auto* nav = navigation();
  return nav != nullptr ? nav->agentVelocity(*this) : Vec3(0.0f);
}

float NavMeshAgent::remainingDistance() const {
  auto* nav = navigation();
  return nav != nullptr && hasGoal_ ? nav->agentRemainingDistance(*this) : 0.0f;
}

bool NavMeshAgent::isOnNavMesh() const { return crowdIndex_ >= 0; }

bool NavMeshAgent::warp(const Vec3& position) {
  auto* nav = navigation();
  return nav != nullptr && nav->warpAgent(*this, position);
}

// Values go straight into the fields without a crowd update; paramsFor reads them when the agent
// is placed.
void NavMeshAgent::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed_);
  config.get("acceleration", acceleration_);
  config.get("angularSpeed", angularSpeed_);
  config.get("stoppingDistance", stoppingDistance_);
  config.get("radius", radius_);
  config.get("height", height_);
  config.get("baseOffset", baseOffset_);
  if (speed_ < 0.0f) config.fail("speed", "must be 0 or more");
  if (acceleration_ < 0.0f) config.fail("acceleration", "must be 0 or more");
  if (stoppingDistance_ < 0.0f) config.fail("stoppingDistance", "must be 0 or more");
  if (radius_ <= 0.0f) config.fail("radius", "must be above 0");
  if (height_ <= 0.0f) config.fail("height", "must be above 0");
}

void NavMeshAgent::onEnable() {
  if (auto* nav = navigation()) nav->addAgent(*this);
}

void NavMeshAgent::onDisable() {
  if (auto* nav = navigation()) nav->removeAgent(*this);
}

}  // namespace skirmish
