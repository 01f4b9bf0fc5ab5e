#pragma once
// A bot hero's movement for the whole match, on the bot controller: the navigation agent
// walks the controller (and the hero, its child) while this turns, animates, aims and
// fires, and hands deaths and respawns to the controller's brain.

#include "heroes/character_movement.h"
#include "platform/engine.h"

namespace skirmish {

class AIControllerBase;
class NavMeshAgent;

class BotMovement : public CharacterMovement {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;

  // Takes over `hero`'s movement on every client.
  void SetCharacter(Character& hero);
  // Aims at `target` and holds the trigger, by the hero's own rate, clip and reload.
  void Aim(GameObject& target);

  void StartDancing() override;
  void FinishDancing() override;
  void EndShoot() override;
  void Death(int type) override;
  void Respawn() override;
  // One frame: `input` is the agent's horizontal velocity, normalised.
  void Move(Vec3 input) override;
  void UpdateSpeed(float newSpeed) override;

  Ref<AIControllerBase> aIController;
  Ref<GameObject> enemy;
  Ref<NavMeshAgent> agent;
  Vec3 defaultTargetLookPos{0.0f};
  bool animatorShoot = false;
  // How far above the target's feet the aim point goes: the middle of a hero's body.
  float aimHeight = 1.0f;

 private:
  bool owned() const;
  void placeAimPoint(const GameObject& target);
};

}  // namespace skirmish
