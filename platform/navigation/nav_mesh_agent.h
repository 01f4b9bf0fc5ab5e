#pragma once
// One bot's navigation: an agent of the world's crowd. Scene type "NavMeshAgent" {speed,
// acceleration, angularSpeed, stoppingDistance, radius, height, baseOffset}.
// Each frame (after update calls, before lateUpdate) the crowd moves every agent along
// its path, avoiding other agents and the mesh edges, and the agent sets its object's
// position (feet on the mesh + baseOffset) and, with `updateRotation`, turns it towards
// its motion. Scripts may still turn the object and move its children; setting the
// object's position warps the agent there. Enabling places the agent on the mesh at its
// object's position. Until a mesh exists the agent is off the mesh and calls that need it
// return false.

#include "common/math.h"
#include "platform/engine/game_object.h"

namespace skirmish {

class NavigationWorld;

class NavMeshAgent final : public Component {
 public:
  // Units per second, units per second², degrees per second.
  float speed() const { return speed_; }
  void setSpeed(float speed);
  float acceleration() const { return acceleration_; }
  void setAcceleration(float acceleration);
  float angularSpeed() const { return angularSpeed_; }
  void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  // The agent stops once its remaining distance is at most this (units).
  float stoppingDistance() const { return stoppingDistance_; }
  void setStoppingDistance(float distance) { stoppingDistance_ = distance < 0.0f ? 0.0f : distance; }
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  // Height of the object's origin above the mesh.
  float baseOffset() const { return baseOffset_; }
  void setBaseOffset(float offset) { baseOffset_ = offset; }
  bool updateRotation = true;

  // Sets the goal (snapped to the nearest mesh point) and plans to it. False when the
  // agent is off the mesh or no mesh point is near the goal.
  bool setDestination(const Vec3& target);
  // The goal set last (on the mesh), or the object's position without one.
  Vec3 destination() const;
  bool hasPath() const;
  void resetPath();
  // A stopped agent halts where it is and keeps its goal; resuming goes on to it.
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);
  // Units per second, world space.
  Vec3 velocity() const;
  // Along the path to the goal; 0 without a goal.
  float remainingDistance() const;
  bool isOnNavMesh() const;
  // Places the agent at the mesh point nearest to `position` and keeps its goal.
  bool warp(const Vec3& position);

  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationWorld;
  NavigationWorld* navigation() const;

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angularSpeed_ = 120.0f;
  float stoppingDistance_ = 0.0f;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float baseOffset_ = 0.0f;

  int crowdIndex_ = -1;  // -1: not in the crowd (off the mesh)
  bool hasGoal_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  Vec3 goal_{0.0f};
  Vec3 placedAt_{0.0f};  // the position last written to the transform
};

}  // namespace skirmish
