#pragma once
// A hero template standing on a floor of its own in a world over the game's assets: the
// layers the hero code runs on, without a match.

#include <memory>
#include <string>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "platform/physics.h"
#include "tests/assets/asset_world.h"

namespace skirmish::test {

constexpr int kGroundLayer = 9;

inline GameObject& addBox(World& world, const std::string& name, Vec3 centre, Vec3 size, int layer = kGroundLayer) {
  GameObject& box = world.createObject(name);
  box.setLayer(layer);
  box.transform().setPosition(centre);
  box.addComponent<BoxCollider>().setSize(size);
  return box;
}

struct HeroStage {
  explicit HeroStage(const std::string& heroName = "Soldier", Vec3 feet = Vec3(0.0f)) : world(makeAssetWorld()) {
    addBox(*world, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f));
    addBox(*world, "LowFloor", Vec3(0.0f, -10.5f, 0.0f), Vec3(100.0f, 1.0f, 100.0f));
    auto made = world->instantiate("Characters/General/" + heroName, feet, kIdentityRotation);
    hero = made ? made.value()->getComponent<Character>() : nullptr;
    movement = made ? made.value()->getComponent<CharacterMovement>() : nullptr;
    world->step();
  }
  // One frame of the local player's walking.
  void walk(Vec3 input, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world->step();
      movement->Move(input);
    }
  }
  // Walks until the hero stands on the ground again.
  bool land(double maxSeconds = 5.0) {
    for (double t = 0.0; t < maxSeconds; t += 1.0 / 60.0) {
      walk(Vec3(0.0f));
      if (movement->grounded() && !movement->jumping()) return true;
    }
    return false;
  }

  std::unique_ptr<World> world;
  Character* hero = nullptr;
  CharacterMovement* movement = nullptr;
};

}  // namespace skirmish::test
