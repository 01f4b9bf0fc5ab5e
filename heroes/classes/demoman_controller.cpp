/*
 * Turns shots into grenades, for the owner's Fire as well as for the _Shoot that shows a shot on a
 * copy. Both pick a muzzle and hand it to throwNade, which spawns the grenade, turns it onto a
 * ballistic arc when a bot owned here throws it, and arms it with the hero and the damage. Fire
 * also keeps the shot interval, sends the shot and uses up a round.
 */
#include "heroes/classes/demoman_controller.h"

#include <cmath>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_messages.h"
#include "heroes/projectiles/grenade.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace skirmish {

// Solves the flight equation for the smaller of its two angles. At speed 10 and gravity 10, a
// level point 5 units away gives a root of 7500 and about 15°; one 11 units away makes the root
// negative, hence 45°. `across` must not be zero, since the slope is divided by it.
Vec3 launchDirection(const Vec3& towards, float across, float rise, float speed, float gravity) {
  const float v2 = speed * speed;
  const float root = v2 * v2 - gravity * (gravity * across * across + 2.0f * rise * v2);
  const float angle =
      root < 0.0f || gravity <= 0.0f ? glm::radians(45.0f) : std::atan((v2 - std::sqrt(root)) / (gravity * across));
  return towards * std::cos(angle) + kUp * std::sin(angle);
}

void DemomanController::Fire() {
  const float now = static_cast<float>(world().time().time);
  if (now < timeNextShot || isReloading) return;
  timeNextShot = now + timeShot;
  if (HeroMessages* rpc = character->heroRPC_Functions.get()) rpc->SendShoot();
  if (GameObject* muzzle = shotPointFPS.get()) throwNade(*muzzle);
  if (Animator* a = currentAnimator()) a->setTrigger("Fire");
  playShotSound(currentWeapon);
  useRound();
}

void DemomanController::_Shoot() {
  HeroController::_Shoot();
  if (shootPoints.empty()) return;
  // A negative index falls back to the first point and a large one wraps: 4 with three points
  // picks point 1.
  const std::size_t at = nextShootPoint >= 0 ? static_cast<std::size_t>(nextShootPoint) % shootPoints.size() : 0;
  GameObject* muzzle = shootsFromFirstPerson() && shotPointFPS ? shotPointFPS.get() : shootPoints[at].get();
  if (muzzle != nullptr) throwNade(*muzzle);
}

void DemomanController::throwNade(GameObject& muzzle) {
  GameObject* nade = world().instantiate(bulletPrefap, muzzle.transform().position(), muzzle.transform().rotation());
  Grenade* armed = nade != nullptr ? nade->getComponent<Grenade>() : nullptr;
  if (armed == nullptr) return;
  if (character->isBot && mine()) lobTowardsAimPoint(*armed);
  armed->SetupNade(*character, damage);
}

// A bot has no hand on the pitch: its grenade leaves on the arc that lands it on the aim
// point, given the throw's speed and gravity (45° when the point is out of reach).
void DemomanController::lobTowardsAimPoint(Grenade& nade) {
  const CharacterMovement* movement = character->characterMovement.get();
  const GameObject* aimPoint = movement != nullptr ? movement->targetLook.get() : nullptr;
  const PhysicsWorld* physics = world().system<PhysicsWorld>();
  const Rigidbody* body = nade.body.get();
  if (aimPoint == nullptr || physics == nullptr || body == nullptr) return;
  // The speed that one physics step of the force gives: 500 over 0.02 s on a mass of 1 makes 10
  // units per second.
  const float speed = nade.force * world().time().fixedDeltaTime / body->mass();
  const Vec3 from = nade.transform().position();
  const Vec3 to = aimPoint->transform().position() - from;
  const Vec3 flat(to.x, 0.0f, to.z);
  const float across = glm::length(flat);
  if (across < 1e-3f || speed <= 0.0f) return;
  nade.transform().setRotation(
      lookRotation(launchDirection(flat / across, across, to.y, speed, -physics->gravity().y)));
}

void DemomanController::Ultimate() {
  if (!canUltimate) return;
  HeroController::Ultimate();
  if (!battleStarted()) Fun();
}

}  // namespace skirmish
