/*
 * Reads a gate's parts from the scene settings and opens it on request; nothing here closes it
 * again.
 */
#include "match/base_gate.h"

#include "platform/animation.h"
#include "platform/navigation.h"

namespace skirmish {

void BaseGate::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("team", team);
  config.components("animator", animator);
  config.object("music", music);
}

void BaseGate::Open() {
  for (auto& a : animator) {
    if (Animator* anim = a.get()) anim->setTrigger("Open");
  }
  if (GameObject* m = music.get()) m->setActive(false);
  // Obstacles are not part of the settings: they are collected from the gate's children at each
  // opening.
  std::vector<NavMeshObstacle*> obstacles;
  gameObject().getComponentsInChildren(obstacles, true);
  for (NavMeshObstacle* o : obstacles) o->setEnabled(false);
}

}  // namespace skirmish
