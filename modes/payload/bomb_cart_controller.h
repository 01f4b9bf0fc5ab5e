#pragma once
// The payload's cart: on the master client it scans for heroes around it every 0.75 s
// and sets its follower's speed, 0.02 of track a step per attacker (team 1) up to three,
// and none while a defender (team 0) is near. Heroes that are dead or hidden (the Spy's
// cloak) count for neither side. Every client's cart starts still; the match lets the
// master's move when the battle starts, and the others take its pose from its view.

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish {

class Character;
class TrackFollower;

class BombCartController : public Component {
 public:
  static constexpr float kScanSeconds = 0.75f;
  static constexpr int kMostPushers = 3;

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;

  // One scan and the speed it gives (the master only, until the cart deploys).
  void Scan();

  Ref<TrackFollower> coasterfollowerAdv;
  float speedBase = 0.02f;
  std::vector<Ref<Character>> blueTeam;
  std::vector<Ref<Character>> redTeam;
  float viewRadius = 6.0f;
  LayerMask targetMask = kAllLayers;

 private:
  Routine ScanEvery();
  void setSpeed();

  std::vector<Collider*> colliders_;
};

}  // namespace skirmish
