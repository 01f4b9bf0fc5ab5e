#pragma once
// The base of every bot controller: the network object that carries a bot and, once
// bound, its hero. The client that spawned it owns the bot. Here: making the bot's hero
// and wiring controller and hero on every client; the brains derive from it.

#include <string>

#include "common/types.h"
#include "heroes/match_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class Character;
class NavMeshAgent;
class NetworkView;
class SphereCollider;

class AIControllerBase : public BotHooks {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  // Owning client: spawns the hero of slot `index`, names, announces, binds and dresses it.
  // False when no hero came of it: not spawned, or refused by the roster (which removes it).
  bool CreateCharacter(const TemplateRef& hero, int index, int team, int id, int viewID) override;
  // Every client: wires this controller and the hero.
  void SetUpAi(int team, Character& hero) override;

  bool isMine() const;
  Character* hero() const override { return character.get(); }

  Ref<Character> character;
  Ref<NavMeshAgent> agent;
  Ref<GameObject> path;
  Vec3 defaultPos{0.0f};
  float defaultSpeedAI = 0.0f;
  Ref<SphereCollider> sphereCollider;
  int team = kTeamRed;

 private:
  std::string drawNickname(int id);
  void dress(Character& hero);

  Ref<NetworkView> view_;
};

// "Characters/Robot/<name>" for a robot template, else "Characters/General/<name>".
std::string heroResourcePath(const TemplateRef& hero);

}  // namespace skirmish
