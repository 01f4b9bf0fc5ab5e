#pragma once
// A briefcase of capture the flag: at home, carried by an enemy hero, or lying where its
// carrier fell. The master client referees: it alone grabs (a living enemy hero within
// 3.5 of it, while the battle runs) and returns a briefcase that lay untouched for
// `timeBack` seconds, and tells the others on the briefcase's own network view. Every
// client drops it itself when the carrier dies or goes.
//
// Messages on its view, accepted only from the master client: "RPC_PickupVali" (player id)
// and "RPC_ValieBackHome".

#include "heroes/match_hooks.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

class ArenaCTFController;
class Character;

class Briefcase : public BriefcaseHooks {
 public:
  static constexpr int kAtHome = 0;
  static constexpr int kCarried = 1;
  static constexpr int kOnGround = 2;
  // The grab reaches this far from the briefcase's centre to the hero's.
  static constexpr float kGrabDistance = 3.5f;

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;
  // The grab test, every physics step for each collider inside (master client).
  void onTriggerEnter(Collider& other) override { tryGrab(other); }
  void onTriggerStay(Collider& other) override { tryGrab(other); }

  // Lays the briefcase on the ground below it (10 units at most, 0.28 above the hit; at
  // height 0.28 over empty space), free of any parent, and starts the return count.
  void Drop() override;
  // Home: under the parent of its team's home zone at `defaultLocalPos`, unturned, shown.
  // A hero of this client still holding it (a reordered message) lets go of it.
  void BackToHome();
  // Master client: tells the others who grabbed it / that it went home.
  void SendPickupValie(int playerID);
  void SendBackHome();
  // Grabs of this briefcase seen on this client.
  int grabs() const { return grabs_; }

  int state = kAtHome;
  int team = 0;
  Ref<Character> hoilder;
  float timeBack = 35.0f;
  float timeCount = 0.0f;
  Ref<GameObject> visual;
  LayerMask layerMask = kAllLayers;
  Vec3 defaultLocalPos{0.0f};

 private:
  bool masterClient() const;
  void tryGrab(Collider& other);
  // Hands the briefcase to `hero` on this client (his carrier side too), and says so.
  void grab(Character& hero);
  // Another client's word that `playerID` grabbed it.
  void PickupBy(int playerID);
  // Any hero of this client holding this briefcase lets go of it, without a drop.
  void releaseHolders();
  void showState(int newState);
  void registerMessages(NetworkView& view);

  Ref<NetworkView> view_;
  int grabs_ = 0;
};

}  // namespace skirmish
