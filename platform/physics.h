#pragma once
// The physics layer: colliders, rigid bodies, the capsule character mover, triggers and
// contacts, and queries against layer masks, on Bullet. One PhysicsWorld per World
// (`addPhysics`); components register by the names of `registerPhysicsComponents`.

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
