#include "modes/ctf/briefcase.h"

#include "heroes/character.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
constexpr float kRestHeight = 0.28f;
constexpr float kGroundSearch = 10.0f;
// The search starts this far above the carrier's feet: a ray from feet that stand on the
// ground starts inside its collision margin and finds the feet, not the floor.
constexpr float kSearchAbove = 1.0f;
}  // namespace

void Briefcase::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("team", team);
  config.get("timeBack", timeBack);
  config.object("visual", visual);
  int mask = static_cast<int>(layerMask);
  config.get("layerMask", mask);
  layerMask = static_cast<LayerMask>(mask);
}

void Briefcase::start() {
  state = kAtHome;
  defaultLocalPos = transform().localPosition();
}

void Briefcase::update() {
  if (state == kCarried) {
    if (const Character* carrier = hoilder.get()) {
      transform().setPosition(carrier->transform().position());
    } else {
      Drop();
    }
    return;
  }
  if (state == kOnGround && timeCount < timeBack) timeCount += world().time().deltaTime;
}

void Briefcase::Drop() {
  state = kOnGround;
  const Vec3 at = transform().position();
  float y = kRestHeight;
  if (const PhysicsWorld* physics = world().system<PhysicsWorld>()) {
    RaycastHit hit;
    if (physics->raycast(at + Vec3(0.0f, kSearchAbove, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit,
                         kGroundSearch + kSearchAbove, layerMask)) {
      y = hit.point.y + kRestHeight;
    }
  }
  hoilder = Ref<Character>();
  if (GameObject* v = visual.get()) v->setActive(true);
  transform().setParent(nullptr);
  transform().setPosition(Vec3(at.x, y, at.z));
  timeCount = 0.0f;
}

}  // namespace skirmish
