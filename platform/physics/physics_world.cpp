/*
 * Keeps a Bullet scene in step with the game's transforms. A solid collider below an active body
 * becomes a child of that body's compound, and other colliders get a collision object of their
 * own; changes to a body's children or settings go through rebuildBody. Each step copies moved
 * transforms into Bullet, simulates, writes dynamic poses back and gathers touches and overlaps,
 * whose calls go out in afterPhysicsStep. The scene lists hold plain pointers, so whatever is
 * added must be removed before it is destroyed.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace skirmish {

using detail::BodyBinding;
using detail::ColliderBinding;
using detail::toBt;
using detail::toQuat;
using detail::toVec;

namespace {
// Bullet's damping keeps (1 - d)^t of the speed after t seconds; ours keeps e^(-drag t).
float dampingFor(float drag) { return 1.0f - std::exp(-std::max(drag, 0.0f)); }

// Bullet multiplies motion by these factors, so 0 locks an axis: frozen {true, false, false} gives
// (0, 1, 1).
btVector3 axisFactors(const std::array<bool, 3>& frozen) {
  return btVector3(frozen[0] ? 0.0f : 1.0f, frozen[1] ? 0.0f : 1.0f, frozen[2] ? 0.0f : 1.0f);
}

btTransform objectPose(const GameObject& o) {
  return btTransform(toBt(o.transform().rotation()), toBt(o.transform().position()));
}

bool kinematicBody(const Rigidbody& b) {
  // A character mover owns its object's pose; a body beside it only follows. A mover
  // switched off leaves the pose to the body.
  const CapsuleMover* mover = b.gameObject().getComponent<CapsuleMover>();
  return b.isKinematic() || (mover != nullptr && mover->enabled());
}
}  // namespace

GameObject& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->transform(); }
// These accessors go through `collider` without a check, so they may be used only once a hit has
// filled it in.
GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }
Transform& RaycastHit::transform() const { return collider->transform(); }
Rigidbody* RaycastHit::rigidbody() const { return collider->attachedRigidbody(); }

PhysicsWorld::PhysicsWorld(World& world, LayerMatrix layers)
    : world_(world), layers_(std::move(layers)), scene_(std::make_unique<detail::BulletScene>(layers_)) {
  scene_->dynamics.setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders outliving the system (the world destroys objects first) keep no binding.
  for (Collider* c : scene_->colliders) unbindCollider(*c);
  // Bodies go after the colliders: unbinding a child collider rebuilds its body, which needs the
  // body's binding to be there still.
  for (Rigidbody* b : scene_->bodies) {
    scene_->dynamics.removeRigidBody(b->binding_->body.get());
    b->binding_.reset();
  }
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
  gravity_ = gravity;
  scene_->dynamics.setGravity(toBt(gravity));
  // Each body is rebuilt so that its own gravity follows the new value, or stays zero if it does
  // not use gravity or is kinematic.
  for (Rigidbody* b : scene_->bodies) bodySettingsChanged(*b);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  auto& list = scene_->ignored;
  // Drops any older entry for this pair, in either order, and entries whose colliders are gone.
  // Repeated calls therefore add no duplicates, and `ignore` false needs nothing more.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const detail::IgnoredPair& p) {
                              const Collider* x = p.a.get();
                              const Collider* y = p.b.get();
                              return x == nullptr || y == nullptr || (x == &a && y == &b) || (x == &b && y == &a);
                            }),
             list.end());
  if (ignore) list.push_back({Ref<Collider>(a), Ref<Collider>(b)});
  // Pairs the broadphase already made are dropped by the dispatcher from the next step.
}

bool PhysicsWorld::isIgnored(const Collider& a, const Collider& b) const { return scene_->isIgnored(a, b); }

// ---------------------------------------------------------------- membership

void PhysicsWorld::addCollider(Collider& c) {
  if (c.binding_ != nullptr) return;
  // Each join gets a fresh serial, so a collider switched off and on again forms new pairs.
  // Rebinding for a new shape or body keeps the serial, and with it the running overlaps.
  c.serial_ = nextSerial_++;
  // Listed before binding, because bindCollider may rebuild a body, which finds its children by
  // walking this list.
  scene_->colliders.push_back(&c);
  bindCollider(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
  if (c.binding_ == nullptr) return;
  unbindCollider(c);
  auto& list = scene_->colliders;
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
  auto& ignored = scene_->ignored;
  ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                               [&](const detail::IgnoredPair& p) { return p.a.get() == &c || p.b.get() == &c; }),
                ignored.end());
  // Last: exit calls may run game code that queries or changes the scene.
  scene_->events.colliderRemoved(c);
}

void PhysicsWorld::colliderShapeChanged(Collider& c) {
  // A collider outside the scene needs nothing: its shape is made from its current values when it
  // joins.
  if (c.binding_ == nullptr) return;
  unbindCollider(c);
  bindCollider(c);
}

// Builds the shape and pose, then picks a home: a solid collider under a bound body joins that
// body's compound, and a trigger or a lone collider gets its own object.
void PhysicsWorld::bindCollider(Collider& c) {
  auto b = std::make_unique<ColliderBinding>();
  b->scale = c.transform().lossyScale();
  b->shape = detail::BulletScene::makeShape(c.worldShape());
  b->pose = b->stepPose = detail::BulletScene::shapePose(c);
  b->syncedAt = b->writtenAt = world_.poseClock();
  Rigidbody* body = c.isTrigger() ? nullptr : c.attachedRigidbody();
  // A body that has not joined yet is passed over. The collider stands alone until addBody calls
  // rebindSubtree and moves it in.
  if (body != nullptr && body->binding_ != nullptr) {
    b->body = body;
    // The binding must be in place before the rebuild, which picks its children by binding_->body.
    c.binding_ = std::move(b);
    rebuildBody(*body);
    return;
  }
  b->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *b->object;
  o.setCollisionShape(b->shape.get());
  o.setWorldTransform(b->pose);
  o.setUserPointer(&c);
  o.setUserIndex(detail::kColliderOwner);
  // A mover is kinematic and other lone colliders are static. Triggers also lose contact response,
  // so they detect others without pushing them.
  int flags = c.isMover() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setRestitution(c.bounciness());
  c.binding_ = std::move(b);
  scene_->dynamics.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::unbindCollider(Collider& c) {
  if (c.binding_ == nullptr) return;
  // Moving the binding out leaves c without one, so the rebuild below skips it. The local keeps
  // the shape alive until the old compound that points to it has been replaced.
  std::unique_ptr<ColliderBinding> b = std::move(c.binding_);
  if (b->object != nullptr) {
    scene_->dynamics.removeCollisionObject(b->object.get());
  } else if (b->body != nullptr && b->body->binding_ != nullptr) {
    rebuildBody(*b->body);  // the compound must drop the shape before it goes
  }
}

void PhysicsWorld::addBody(Rigidbody& body) {
  if (body.binding_ != nullptr) return;
  auto b = std::make_unique<BodyBinding>();
  // An empty placeholder, as the constructor needs a shape; rebuildBody replaces it with the real
  // one.
  b->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, b->compound.get());
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&body);
  b->body->setUserIndex(detail::kBodyOwner);
  // Set before rebuildBody, which works out the children's offsets from this pose.
  b->body->setWorldTransform(objectPose(body.gameObject()));
  b->stepPose = b->body->getWorldTransform();
  // Records the starting pose as already written, so the next sync does not take it for a move by
  // game code.
  b->writtenPosition = body.transform().position();
  b->writtenRotation = body.transform().rotation();
  body.binding_ = std::move(b);
  scene_->bodies.push_back(&body);
  rebuildBody(body);
  // Set after the rebuild, which fills in the axis factors: frozen axes lose their speed here. The
  // values may come from an earlier removeBody, so a body that rejoins goes on at its old speed.
  body.binding_->body->setLinearVelocity(toBt(body.velocity_) * body.binding_->body->getLinearFactor());
  body.binding_->body->setAngularVelocity(toBt(body.angularVelocity_) * body.binding_->body->getAngularFactor());
  rebindSubtree(body.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& body) {
  if (body.binding_ == nullptr) return;
  body.velocity_ = toVec(body.binding_->body->getLinearVelocity());
  body.angularVelocity_ = toVec(body.binding_->body->getAngularVelocity());
  scene_->dynamics.removeRigidBody(body.binding_->body.get());
  // Cleared by hand rather than through unbindCollider, which would rebuild the leaving body once
  // per child.
  for (Collider* c : body.binding_->children) c->binding_->body = nullptr;
  std::vector<Collider*> children = std::move(body.binding_->children);
  // Gone before the children are bound again, because bindCollider joins only a body that has a
  // binding; otherwise they would return to this one.
  body.binding_.reset();
  auto& list = scene_->bodies;
  list.erase(std::remove(list.begin(), list.end(), &body), list.end());
  // Its colliders stay in the scene as they were (same serials, same overlaps), now
  // standalone, or under a body further up.
  for (Collider* c : children) {
    c->binding_.reset();
    bindCollider(*c);
  }
}

void PhysicsWorld::bodySettingsChanged(Rigidbody& body) {
  if (body.binding_ != nullptr) rebuildBody(body);
}

void PhysicsWorld::rebindSubtree(GameObject& root) {
  // Colliders already in the scene below a body that just joined move into it.
  std::vector<Collider*> below;
  root.getComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    if (c->binding_ == nullptr || c->isTrigger()) continue;
    Rigidbody* want = c->attachedRigidbody();
    if (want != nullptr && want->binding_ == nullptr) want = nullptr;
    // Only colliders whose body changes are moved. One below a nearer body keeps it, as
    // attachedRigidbody names that body.
    if (c->binding_->body != want) {
      unbindCollider(*c);
      bindCollider(*c);
    }
  }
}

// Makes the compound, mass, flags, damping, factors and sweep settings anew from the current
// children and settings. The body leaves the world first and is added again at the end, because
// Bullet sorts bodies by their static or dynamic state when they are added.
void PhysicsWorld::rebuildBody(Rigidbody& body) {
  BodyBinding& b = *body.binding_;
  btRigidBody& rb = *b.body;
  if (rb.isInWorld()) scene_->dynamics.removeRigidBody(&rb);
  auto compound = std::make_unique<btCompoundShape>();
  b.children.clear();
  const btTransform pose = rb.getWorldTransform();
  const btTransform inverse = pose.inverse();
  for (Collider* c : scene_->colliders) {
    if (c->binding_ == nullptr || c->binding_->body != &body) continue;
    // Children are stored relative to the body: unrotated, a body at x = 5 and a collider at x = 7
    // give a local x of 2.
    compound->addChildShape(inverse * detail::BulletScene::shapePose(*c), c->binding_->shape.get());
    // Appended together with its shape, so index i means the same collider here and in the
    // compound; syncPoses and gatherContacts depend on that.
    b.children.push_back(c);
  }
  float bounciness = 0.0f;
  // Bullet has one restitution per body, so the bounciest child decides it for all.
  for (const Collider* c : b.children) bounciness = std::max(bounciness, c->bounciness());
  rb.setRestitution(bounciness);
  const bool kinematic = kinematicBody(body);
  // Bullet treats zero mass as immovable, which a kinematic body has to be.
  const float mass = kinematic ? 0.0f : body.mass();
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    if (b.children.empty()) {
      // Zero inertia would keep the body from turning at all. A mass of 5 gives 2 on each axis.
      inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a unit ball stands in for no shape
    } else {
      compound->calculateLocalInertia(mass, inertia);
    }
  }
  // The body must point to the new compound before the next line frees the old one.
  rb.setCollisionShape(compound.get());
  b.compound = std::move(compound);
  rb.setMassProps(mass, inertia);
  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  rb.setFlags(body.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  // A drag of 0 gives no damping; a drag of 1 gives about 0.63, so some 37% of the speed is left
  // after a second.
  rb.setDamping(dampingFor(body.drag()), dampingFor(body.angularDrag()));
  rb.setLinearFactor(axisFactors(body.freezePosition()));
  rb.setAngularFactor(axisFactors(body.freezeRotation()));
  rb.updateInertiaTensor();
  // Fast bodies sweep against thin walls instead of tunnelling.
  btVector3 lo;
  btVector3 hi;
  float extent = 0.1f;
  if (!b.children.empty()) {
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    // Half the thinnest side of the bounds is the motion per step above which Bullet sweeps:
    // bounds of 2 x 0.4 x 1 give 0.2, with a swept sphere of radius 0.18. The floor keeps flat
    // shapes from reaching 0, which would switch sweeping off.
    extent = std::max(0.01f, 0.5f * size[size.minAxis()]);
  }
  rb.setCcdMotionThreshold(extent);
  rb.setCcdSweptSphereRadius(extent * 0.9f);
  scene_->dynamics.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Set after the body is added, since adding it can give it the world's gravity.
  rb.setGravity(body.useGravity() && !kinematic ? toBt(gravity_) : btVector3(0, 0, 0));
  // Keeps the body from falling asleep, so it goes on being simulated while at rest.
  rb.forceActivationState(DISABLE_DEACTIVATION);
}

// Forgets pairs and queued events without making exit calls.
void PhysicsWorld::sceneUnloading() { scene_->events.clear(); }

// ---------------------------------------------------------------- stepping

void PhysicsWorld::syncTransforms() { syncPoses(); }

void PhysicsWorld::syncPoses() {
  auto& dyn = scene_->dynamics;
  const std::uint64_t now = world_.poseClock();
  for (Collider* c : scene_->colliders) {
    ColliderBinding& b = *c->binding_;
    // Nothing up its hierarchy changed: the pose and scale it has are the ones it had.
    if (!c->transform().movedSince(b.syncedAt)) continue;
    b.syncedAt = now;
    if (b.scale != c->transform().lossyScale()) {
      // This replaces the collider's binding, so `b` must not be used afterwards. The list of
      // colliders itself does not change, so the loop can go on.
      colliderShapeChanged(*c);
      continue;
    }
    // A child of a body has no object of its own; the body loop below moves it.
    if (b.object == nullptr) continue;
    const btTransform pose = detail::BulletScene::shapePose(*c);
    if (pose == b.pose) continue;
    b.pose = pose;
    b.object->setWorldTransform(pose);
    dyn.updateSingleAabb(b.object.get());
  }
  for (Rigidbody* body : scene_->bodies) {
    BodyBinding& b = *body->binding_;
    btRigidBody& rb = *b.body;
    const btTransform pose = objectPose(body->gameObject());
    const bool kinematic = rb.isStaticOrKinematicObject();
    // Compared exactly with the pose last written, which tells a move by game code from the
    // simulation's own result. A dynamic body is placed anew only in the first case; a kinematic
    // one follows its transform.
    const bool movedByGame =
        body->transform().position() != b.writtenPosition || body->transform().rotation() != b.writtenRotation;
    if ((kinematic || movedByGame) && !(pose == rb.getWorldTransform())) {
      rb.setWorldTransform(pose);
      rb.setInterpolationWorldTransform(pose);
      if (!kinematic) rb.activate(true);
      dyn.updateSingleAabb(&rb);
    }
    b.writtenPosition = body->transform().position();
    b.writtenRotation = body->transform().rotation();
    // Children moved inside their body follow it.
    const btTransform inverse = pose.inverse();
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      const btTransform local = inverse * detail::BulletScene::shapePose(*b.children[i]);
      // Only a changed offset touches the compound; passing true has its bounds worked out again.
      if (!(local == b.compound->getChildTransform(static_cast<int>(i)))) {
        b.compound->updateChildTransform(static_cast<int>(i), local, true);
        ++b.revision;
      }
    }
  }
}

void PhysicsWorld::writeBackBodies() {
  for (Rigidbody* body : scene_->bodies) {
    BodyBinding& b = *body->binding_;
    // These bodies take their pose from the transform, so there is nothing to write back.
    if (b.body->isStaticOrKinematicObject()) continue;
    const btTransform& t = b.body->getWorldTransform();
    const Vec3 position = toVec(t.getOrigin());
    const Quat rotation = glm::normalize(toQuat(t.getRotation()));
    body->transform().setPositionAndRotation(position, rotation);
    // Read back from the transform instead of reusing `position`: going through a parent may round
    // the value, and syncPoses would then take the difference for a move by game code.
    b.writtenPosition = body->transform().position();
    b.writtenRotation = body->transform().rotation();
  }
  // Triggers and the poses of body children follow the written transforms.
  const std::uint64_t now = world_.poseClock();
  for (Collider* c : scene_->colliders) {
    ColliderBinding& b = *c->binding_;
    // Lone solid colliders keep the pose synced before the step, which is the one gatherContacts
    // sweeps them to.
    if (b.object != nullptr && !c->isTrigger()) continue;
    // Uses a stamp of its own. Updating syncedAt here would hide the change from the next
    // syncPoses, which must still check the scale.
    if (!c->transform().movedSince(b.writtenAt)) continue;
    b.writtenAt = now;
    if (b.object == nullptr) {
      b.pose = detail::BulletScene::shapePose(*c);
      continue;
    }
    const btTransform pose = detail::BulletScene::shapePose(*c);
    if (pose == b.pose) continue;
    b.pose = pose;
    b.object->setWorldTransform(pose);
    scene_->dynamics.updateSingleAabb(b.object.get());
  }
}

// The order matters: game moves go in before simulating, and results are written back before
// gathering, so that triggers are tested where their objects ended up.
void PhysicsWorld::physicsStep(float dt) {
  syncPoses();
  // One substep of exactly dt: the caller sets the fixed rate, and Bullet must not split or save
  // up time.
  scene_->dynamics.stepSimulation(dt, 1, dt);
  writeBackBodies();
  scene_->events.beginStep();
  gatherContacts();
  gatherTriggers();
  scene_->events.endStep();
}

// Separate from the step, so handlers run only after all pairs have been gathered and compared.
void PhysicsWorld::afterPhysicsStep() { scene_->events.deliver(); }

void PhysicsWorld::gatherContacts() {
  detail::BulletScene& s = *scene_;
  // Simulated contacts of dynamic bodies.
  const int manifolds = s.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet keeps contact points that are slightly apart; a gap of up to 0.01 still counts as
      // touching. A manifold gives at most one touch, from its first point that is near enough.
      if (pt.getDistance() > 0.01f) continue;
      Collider* a = detail::BulletScene::colliderOf(m->getBody0(), pt.m_index0);
      Collider* b = detail::BulletScene::colliderOf(m->getBody1(), pt.m_index1);
      if (a == nullptr || b == nullptr || s.isIgnored(*a, *b)) break;
      // Bullet's normal on B points from B towards A, the direction addTouch expects.
      s.events.addTouch(*a, *b, toVec(pt.getPositionWorldOnB()), toVec(pt.m_normalWorldOnB));
      break;
    }
  }
  // Colliders moved by their transforms, and kinematic bodies, sweep from the last step.
  auto sweepMoved = [&](Collider& c, const btConvexShape& shape, const btTransform& from, const btTransform& to,
                        const Rigidbody* body) {
    detail::QueryFilter filter{&s, layers_.collisionMask(c.gameObject().layer()), false, &c, body, nullptr};
    detail::BulletScene::SweepHit hit;
    const bool blocked = s.sweep(shape, from, to, filter, hit);
    // Reported before the contact test below. Where both find the same pair, the first report is
    // kept, so the point of the sweep wins over the one at the end pose.
    if (blocked) s.events.addTouch(c, *hit.collider, hit.point, hit.normal);
    // A fast mover enters every trigger it passes through on the way, not only those it
    // ends the step in (a shot through a thin target).
    detail::QueryFilter triggers = filter;
    triggers.triggers = true;
    // The trigger sweep ends where the collider was blocked: with a wall at fraction 0.4, a
    // trigger behind it at 0.7 is not entered.
    s.sweepTriggers(shape, from, to, triggers, blocked ? hit.fraction : 1.0f,
                    [&](Collider& trigger) { s.events.addOverlap(trigger, c); });
    // Tests the end pose too, so that everything touched there is reported and not only the one
    // hit of the sweep.
    s.contacts(shape, to, filter, [&](Collider& other, float distance, const Vec3& point, const Vec3& normal) {
      if (distance <= 0.0f) s.events.addTouch(c, other, point, normal);
    });
  };
  for (Collider* c : s.colliders) {
    ColliderBinding& b = *c->binding_;
    // Children of bodies are swept in the loop below.
    if (b.object == nullptr || c->isTrigger() || c->isMover()) continue;
    if (!(b.pose == b.stepPose)) sweepMoved(*c, *b.shape, b.stepPose, b.pose, nullptr);
    // Moved on even without a sweep, so the next step starts from where this one ended.
    b.stepPose = b.pose;
  }
  for (Rigidbody* body : s.bodies) {
    BodyBinding& b = *body->binding_;
    const btTransform& pose = b.body->getWorldTransform();
    // Dynamic bodies already have their touches from the manifolds above; only bodies placed by
    // their transforms need a sweep.
    if (b.body->isStaticOrKinematicObject() && !(pose == b.stepPose)) {
      for (std::size_t i = 0; i < b.children.size(); ++i) {
        Collider& c = *b.children[i];
        const btTransform& local = b.compound->getChildTransform(static_cast<int>(i));
        // The child's present offset is used at both ends, so the sweep follows the motion of the
        // body. Moving a child inside a resting body starts no sweep.
        sweepMoved(c, *c.binding_->shape, b.stepPose * local, pose * local, body);
      }
    }
    // Kept up to date for dynamic bodies too, so one that turns kinematic sweeps from its latest
    // pose and not from an old one.
    b.stepPose = pose;
  }
}

void PhysicsWorld::gatherTriggers() { scene_->triggerPairs.gather(*scene_); }

}  // namespace skirmish
