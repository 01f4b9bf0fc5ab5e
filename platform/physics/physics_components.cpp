/*
 * Sets up physics for a world: loads the layer matrix if its file exists, creates the physics
 * system with it, and registers the physics component types by name. Without the file the default
 * matrix is used silently; a file that fails to load or parse is logged.
 */
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace skirmish {

PhysicsWorld& addPhysics(World& world) {
  LayerMatrix layers;
  const std::filesystem::path file = world.assets().root() / "physics" / "layers.json";
  if (std::filesystem::exists(file)) {
    auto json = world.assets().file("physics/layers.json");
    // A failed load becomes a failed parse result, so both kinds of error reach the one log call
    // below, and `layers` then keeps its defaults.
    auto parsed = json ? LayerMatrix::fromJson(*json.value()) : Result<LayerMatrix>(json.status());
    if (parsed) {
      layers = std::move(parsed.value());
    } else {
      world.log().error("physics: {}; every layer collides", parsed.error());
    }
  }
  return world.addSystem(std::make_unique<PhysicsWorld>(world, std::move(layers)));
}

void registerPhysicsComponents(ComponentRegistry& registry) {
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<Rigidbody>("Rigidbody");
  registry.add<CapsuleMover>("CharacterController");
}

}  // namespace skirmish
