#pragma once
// The base of every bot controller: the network object that carries a bot and, once
// bound, its hero. The client that spawned it owns the bot and runs its brain; every
// other client holds a passive copy. Here: making, naming, dressing and wiring the hero,
// the wander before the battle, the battle's start and the match end; the concrete
// controllers add their decisions.

#include <string>
#include <vector>

#include "common/types.h"
#include "heroes/match_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class AIRunAround;
class Bot_RPC_Helper;
class BotMovement;
class Character;
class FieldOfView;
class HealthController;
class NavMeshAgent;
class NetworkView;
class SphereCollider;

class AIControllerBase : public BotHooks {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  // Owning client: spawns the hero of slot `index`, names, announces, binds and dresses it,
  // and starts the wander. False when no hero came of it: not spawned, or refused by the
  // roster (which removes it).
  bool CreateCharacter(const TemplateRef& hero, int index, int team, int id, int viewID) override;
  // Every client: wires this controller and the hero.
  void SetUpAi(int team, Character& hero) override;

  // Owning client. The base start walks to a patrol point and arms the hero.
  void StartBattle() override;
  // Every client, through the hero's movement; the owning client's brain acts on them.
  virtual void Death() {}
  virtual void Relive() {}
  // Owning client: stops the bot once its agent stands on the mesh.
  void EndGame() override;
  void UpdateSpeed(float speed);

  bool isMine() const;
  Character* hero() const override { return character.get(); }

  Ref<Character> character;
  Ref<NavMeshAgent> agent;
  Ref<GameObject> path;
  Vec3 input{0.0f};
  float defaultSpeedAI = 0.0f;
  Vec3 defaultPos{0.0f};
  Ref<skirmish::FieldOfView> FieldOfView;
  Ref<SphereCollider> sphereCollider;
  Ref<BotMovement> botMoment;
  bool engineerBuilding = false;
  bool engineerCanBuild = false;
  bool cameraOnThis = false;
  bool isAttack = false;
  Ref<AIRunAround> aIRunAround;
  Ref<Bot_RPC_Helper> bot_RPC_Helper;
  int team = kTeamRed;

 protected:
  bool heroDead() const;
  bool matchEnded() const;
  bool battleStarted() const;
  // The target finder's first enemy while it exists and lives.
  HealthController* enemy() const;
  // The agent's velocity on the ground, normalised (zero at rest); kept in `input`.
  Vec3 agentInput();
  // One frame of walking with the agent's velocity.
  void walk();
  float distanceTo(const Vec3& point) const;
  // A uniformly chosen patrol point (none without patrol points).
  bool patrolPoint(Vec3& out);
  void goTo(const Vec3& point);
  void goToPatrolPoint();
  void useUltimateIfReady();
  // A weapon's slot: 1 for every hero but the Heavy and the Scout.
  void takeBotWeapon();
  // Whether the spawn area's children let a bot wander.
  bool spawnAreaPoint(Vec3& out);

  RoutineHandle brain_;

 private:
  std::string drawNickname(int id);
  void dress(Character& hero);
  Routine Wander();
  Routine StopOnTheMesh();

  Ref<NetworkView> view_;
};

// "Characters/Robot/<name>" for a robot template, else "Characters/General/<name>".
std::string heroResourcePath(const TemplateRef& hero);
// The free names of `names` given the names in use: those not taken, in list order.
std::vector<std::size_t> freeNames(const std::vector<std::string>& names, const std::vector<std::string>& taken);

}  // namespace skirmish
