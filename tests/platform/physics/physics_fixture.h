/*
 * Builds scenes from boxes, spheres and a mover, advances them by a fixed step and records the
 * contacts that follow. The world calls the handlers of ContactLog, which append text for the
 * tests to read back with take().
 */
#pragma once
// A world with physics and helpers that build small scenes in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace skirmish::test {

// Used both as the world's fixed step and as the time steps() passes, so tests can count one round
// of contact calls per step.
constexpr float kStep = 0.02f;

// Records the contact calls its object receives, as "enter:Other", "stay:Other", ...
class ContactLog : public Component {
 public:
  std::vector<std::string> calls;
  // Not cleared by take(), so it holds every collision since the log was added.
  std::vector<Collision> collisions;
  std::function<void(const std::string&)> onCall;  // runs inside the call
  void onTriggerEnter(Collider& other) override { note("enter:" + other.gameObject().name()); }
  void onTriggerStay(Collider& other) override { note("stay:" + other.gameObject().name()); }
  void onTriggerExit(Collider& other) override { note("exit:" + other.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    note("collide:" + c.gameObject().name());
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }

 private:
  void note(const std::string& what) {
    // Stored before the hook runs: calls that the hook itself sets off are then logged after the
    // one that caused them.
    calls.push_back(what);
    if (onCall) onCall(what);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : physics(addPhysics(world)) { world.setFixedDeltaTime(kStep); }

  GameObject& box(const std::string& name, const Vec3& position, const Vec3& size, int layer = 0,
                  const Vec3& euler = Vec3(0.0f)) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    // Angles are in degrees, as the ramp test passes them.
    o.transform().setPositionAndRotation(position, quatFromEuler(euler));
    o.addComponent<BoxCollider>().setSize(size);
    return o;
  }
  GameObject& sphere(const std::string& name, const Vec3& position, float radius, bool trigger = false) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(position);
    auto& s = o.addComponent<SphereCollider>();
    s.setRadius(radius);
    s.setTrigger(trigger);
    return o;
  }
  // Centred half its thickness down, so the top is at y = 0.
  GameObject& floor(float size = 40.0f) { return box("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(size, 1.0f, size)); }
  // A hero-sized mover standing on y = 0 at (x, z).
  CapsuleMover& mover(const Vec3& feet = Vec3(0.0f)) {
    GameObject& o = world.createObject("Hero");
    // Half the height of 2, plus a gap of 0.02 so that it does not start touching the ground.
    o.transform().setPosition(feet + Vec3(0.0f, 1.0f + 0.02f, 0.0f));
    auto& cc = o.addComponent<CapsuleMover>();
    cc.setRadius(0.5f);
    cc.setHeight(2.0f);
    cc.setStepOffset(0.3f);
    cc.setSlopeLimit(45.0f);
    return cc;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }

  // Must stay declared before physics, which is initialised from it.
  World world;
  PhysicsWorld& physics;
};

}  // namespace skirmish::test
