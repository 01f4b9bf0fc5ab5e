#pragma once
// A body moved by the simulation. Its solid colliders (on its object and on children
// without a Rigidbody of their own) form one compound shape; its triggers follow it.
// After each step the body's pose is written to its object's transform; a transform set
// by game code between steps teleports the body. A kinematic body is moved only by its
// transform (it sweeps, so it reports what it runs into) and pushes dynamic bodies.
// Scene type "Rigidbody" {mass, drag, angularDrag, useGravity, isKinematic,
// freezePosition: [x, y, z], freezeRotation: [x, y, z]} (world axes).

#include <array>
#include <memory>

#include "common/math.h"
#include "platform/engine/game_object.h"

namespace skirmish {

class PhysicsWorld;
class Collider;
namespace detail {
struct BodyBinding;
struct BulletScene;
struct QueryFilter;
class TriggerPairs;
}  // namespace detail

enum class ForceMode {
  Force,           // newtons for the next step (mass counts)
  Acceleration,    // units/s² for the next step (mass ignored)
  Impulse,         // newton-seconds, at once (mass counts)
  VelocityChange,  // units/s, at once (mass ignored)
};

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Kilograms, above 0 (smaller values are raised to 0.001).
  float mass() const { return mass_; }
  void setMass(float mass);
  // Per second: without other forces the speed decays as e^(-drag · t). 0 or more.
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  // Switching kinematic off keeps the current pose and starts from rest.
  void setKinematic(bool kinematic);
  // Per world axis: a frozen position axis keeps its coordinate, a frozen rotation axis
  // never turns.
  const std::array<bool, 3>& freezePosition() const { return freezePosition_; }
  const std::array<bool, 3>& freezeRotation() const { return freezeRotation_; }
  void setFreezePosition(std::array<bool, 3> axes);
  void setFreezeRotation(std::array<bool, 3> axes);
  void freezeAll();

  // Units per second in world space; settable at any time (kept while not simulated).
  Vec3 velocity() const;
  void setVelocity(const Vec3& velocity);
  // Radians per second around world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& velocity);
  // Forces act on the centre of the body's frame. Force and Acceleration last for the
  // next physics step only; nothing happens to a kinematic or disabled body.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Around world axes; Force mode in newton-metres.
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // In the physics scene now (enabled, active, the world has physics).
  bool inScene() const { return binding_ != nullptr; }

  void configure(ConfigReader& config) override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::BulletScene;
  friend struct detail::QueryFilter;
  friend class detail::TriggerPairs;
  void applySettings();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  std::array<bool, 3> freezePosition_{false, false, false};
  std::array<bool, 3> freezeRotation_{false, false, false};
  Vec3 velocity_{0.0f};  // kept while the body is not in the scene
  Vec3 angularVelocity_{0.0f};
  std::unique_ptr<detail::BodyBinding> binding_;
};

}  // namespace skirmish
