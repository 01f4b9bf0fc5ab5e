/*
 * Flies a shot forward each frame until its first counted contact or the end of its lifetime, then
 * removes it. onCollisionEnter chooses between two ends: an ordinary shot leaves a hit effect
 * through impact, while a rocket spawns a blast through explode, hands it the rocket's own
 * attacker and damage, and may throw its shooter upwards. The flight follows the transform's
 * forward axis, so turning the object steers the shot.
 */
#include "heroes/projectiles/projectile.h"

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/damage.h"
#include "heroes/projectiles/blast.h"
#include "platform/physics.h"

namespace skirmish {

namespace {
constexpr float kRocketJumpPower = 2.5f;
constexpr float kRocketJumpHeight = 3.0f;
}  // namespace

void Projectile::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.get("timeLife", timeLife);
  config.templ("muzzlePrefab", muzzlePrefab);
  config.templ("hitPrefab", hitPrefab);
  config.get("timeVFX", timeVFX);
  config.get("timeTouchTakeDamage", timeTouchTakeDamage);
  config.component("damageManager", damageManager);
  config.get("isRocket", isRocket);
  config.get("radius", radius);
}

void Projectile::awake() {
  if (!damageManager) damageManager = gameObject().getComponent<Damage>();
}

// The limit for a shot that strikes nothing; a contact removes it sooner.
void Projectile::start() { world().destroy(gameObject(), timeLife); }

Vec3 Projectile::direction() const { return transform().forward(); }

void Projectile::update() {
  if (speed > 0.0f) transform().setPosition(transform().position() + direction() * speed * world().time().deltaTime);
}

void Projectile::SpawnMuzzle(GameObject& shotPoint) {
  if (muzzlePrefab.empty()) return;
  GameObject* flash = world().instantiate(muzzlePrefab, transform().position(), lookRotation(direction()));
  if (flash == nullptr) return;
  flash->transform().setParent(&shotPoint.transform());
  world().destroy(*flash, timeVFX);
}

void Projectile::onCollisionEnter(const Collision& collision) {
  // Shots pass through each other; only the first contact counts.
  if (collided_ || collision.gameObject().compareTag("Bullet")) return;
  collided_ = true;
  speed = 0.0f;
  // Turns the effect's forward axis onto the contact normal, so it lines up with the struck
  // surface whatever angle the shot came in at.
  const Quat facing = glm::rotation(kForward, glm::normalize(collision.normal));
  if (isRocket) {
    explode(collision.point, facing);
  } else {
    impact(collision.gameObject(), collision.point, facing);
  }
  world().destroy(gameObject());
}

void Projectile::impact(GameObject& touched, const Vec3& point, const Quat& facing) {
  if (hitPrefab.empty()) return;
  GameObject* effect = world().instantiate(hitPrefab, point, facing);
  if (effect == nullptr) return;
  if (!touched.compareTag("Player")) {
    world().destroy(*effect, timeVFX);
    return;
  }
  // Only a brief effect rides along with the hero: the default 0.1 s is attached, while one of 1 s
  // or more stays at the point of the hit.
  if (timeTouchTakeDamage < 1.0f) effect->transform().setParent(&touched.transform());
  world().destroy(*effect, timeTouchTakeDamage);
}

void Projectile::explode(const Vec3& point, const Quat& facing) {
  GameObject* blast = !hitPrefab.empty() ? world().instantiate(hitPrefab, point, facing) : nullptr;
  if (blast != nullptr) {
    if (Damage* zone = blast->getComponentInChildren<Damage>(true)) {
      const Damage* mine = damageManager.get();
      if (mine != nullptr && mine->character) zone->SetAttacker(*mine->character);
      // Overwrites the amount from the blast's template, with 0 if the rocket has no Damage to
      // pass on.
      zone->damage = mine != nullptr ? mine->damage : 0.0f;
      // The blast hurts only while it is fresh.
      if (&zone->gameObject() == blast) {
        // Here the Damage sits on the blast's root, so only the component goes; destroying the
        // object would cut the effect short of `timeVFX`. A zone on a child object can go whole.
        world().destroy(*zone, kBlastSeconds);
      } else {
        world().destroy(zone->gameObject(), kBlastSeconds);
      }
    }
    world().destroy(*blast, timeVFX);
  }
  // Runs even when no blast was spawned, since the lift depends only on the rocket and its
  // shooter.
  liftShooter();
}

void Projectile::liftShooter() {
  const Damage* mine = damageManager.get();
  Character* shooter = mine != nullptr ? mine->character.get() : nullptr;
  if (shooter == nullptr || shooter->isBot) return;
  const Vec3 here = transform().position();
  const Vec3 feet = shooter->transform().position();
  // Measured from the rocket to the shooter's position. With the default radius of 50, a rocket 10
  // away and 2 higher lifts him; one 3 or more higher, or 50 or more away, does not.
  if (glm::distance(here, feet) >= radius || here.y >= feet.y + kRocketJumpHeight) return;
  if (CharacterMovement* movement = shooter->characterMovement.get()) {
    movement->Jump(kRocketJumpPower);
  }
}

}  // namespace skirmish
