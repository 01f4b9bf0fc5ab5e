/*
 * Holds a body's settings and velocities and hands them to its Bullet body while it has a binding.
 * The setters for settings store the value first, then call applySettings, which has the
 * PhysicsWorld take over the fields. Without a binding those setters only store, and forces and
 * torques are dropped. Enabling and disabling add the body to and remove it from the world's
 * PhysicsWorld; in a world without one, nothing is called.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/physics_world.h"

namespace skirmish {

using detail::toBt;
using detail::toVec;

// The header only forward declares BodyBinding, and the unique_ptr to it needs the complete type,
// so constructor and destructor are defined here.
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::setMass(float mass) {
  // Bullet takes a mass of 0 to mean a body that forces cannot move, so the floor keeps this one
  // dynamic.
  mass_ = std::max(mass, 0.001f);
  applySettings();
}

void Rigidbody::setDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  applySettings();
}

void Rigidbody::setAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  applySettings();
}

void Rigidbody::setUseGravity(bool use) {
  useGravity_ = use;
  applySettings();
}

void Rigidbody::setKinematic(bool kinematic) {
  // Setting the current value again must not stop a moving body, as the lines below clear its
  // speed.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  velocity_ = Vec3(0.0f);
  angularVelocity_ = Vec3(0.0f);
  if (binding_ != nullptr) {
    binding_->body->setLinearVelocity(btVector3(0, 0, 0));
    binding_->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  applySettings();
}

void Rigidbody::setFreezePosition(std::array<bool, 3> axes) {
  freezePosition_ = axes;
  applySettings();
}

void Rigidbody::setFreezeRotation(std::array<bool, 3> axes) {
  freezeRotation_ = axes;
  applySettings();
}

void Rigidbody::freezeAll() {
  freezePosition_ = {true, true, true};
  freezeRotation_ = {true, true, true};
  applySettings();
}

Vec3 Rigidbody::velocity() const {
  return binding_ != nullptr ? toVec(binding_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& velocity) {
  velocity_ = velocity;
  if (binding_ != nullptr && !isKinematic_) {
    // Bullet's linear factor scales each world axis, so an axis with factor 0 gets no speed from
    // here.
    binding_->body->setLinearVelocity(toBt(velocity) * binding_->body->getLinearFactor());
  }
}

Vec3 Rigidbody::angularVelocity() const {
  return binding_ != nullptr ? toVec(binding_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& velocity) {
  angularVelocity_ = velocity;
  if (binding_ != nullptr && !isKinematic_) {
    binding_->body->setAngularVelocity(toBt(velocity) * binding_->body->getAngularFactor());
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (binding_ == nullptr || binding_->body->isStaticOrKinematicObject()) return;
  btRigidBody& b = *binding_->body;
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides a force by the mass, so multiplying first cancels it: 3 units/s² on mass 2
      // is force 6, and 6 / 2 gives 3 again.
      b.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
      break;
  }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (binding_ == nullptr || binding_->body->isStaticOrKinematicObject()) return;
  btRigidBody& b = *binding_->body;
  const btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration:
      // Adds one step's worth of speed directly, so the inertia plays no part: 10 rad/s² with a
      // step of 0.02 s adds 0.2 rad/s.
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor() * world().time().fixedDeltaTime);
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
}

void Rigidbody::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("mass", mass_);
  config.get("drag", drag_);
  config.get("angularDrag", angularDrag_);
  config.get("useGravity", useGravity_);
  config.get("isKinematic", isKinematic_);
  for (auto [key, axes] :
       {std::pair{"freezePosition", &freezePosition_}, std::pair{"freezeRotation", &freezeRotation_}}) {
    // An absent key leaves the axes as they were, and so does a malformed one.
    if (!config.has(key)) continue;
    const Json& v = config.raw().at(key);
    if (!v.is_array() || v.size() != 3 ||
        !std::all_of(v.begin(), v.end(), [](const Json& b) { return b.is_boolean(); })) {
      config.fail(key, "must be three booleans [x, y, z]");
      continue;
    }
    for (std::size_t i = 0; i < 3; ++i) (*axes)[i] = v[i].get<bool>();
  }
  // Scene values are reported here, not raised to the minimum as setMass does.
  if (mass_ <= 0.0f) config.fail("mass", "must be above 0");
  if (drag_ < 0.0f) config.fail("drag", "must be 0 or more");
  if (angularDrag_ < 0.0f) config.fail("angularDrag", "must be 0 or more");
}

void Rigidbody::onEnable() {
  if (auto* physics = world().system<PhysicsWorld>()) physics->addBody(*this);
}

void Rigidbody::onDisable() {
  if (auto* physics = world().system<PhysicsWorld>()) physics->removeBody(*this);
}

void Rigidbody::applySettings() {
  if (binding_ == nullptr) return;
  if (auto* physics = world().system<PhysicsWorld>()) physics->bodySettingsChanged(*this);
}

}  // namespace skirmish
